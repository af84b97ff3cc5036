#pragma once

// The toolkit's own texts in the program's language.
namespace platform::qt {

// Every text of the program is Chinese whatever the user's locale, so the toolkit's own texts (the
// save dialog's labels and buttons, its overwrite question) are Chinese too; dates and sizes keep
// the user's formats, as the system's own dialog does. Needs the application object, which owns
// what is loaded.
void UseChineseForToolkitTexts();

}  // namespace platform::qt
