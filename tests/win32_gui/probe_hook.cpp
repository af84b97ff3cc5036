// wine-probe-hook.dll: what wine-probe.exe measures inside the setup program. A font is an object
// of the program that made it, which no other program can select; so wine-probe hooks the
// window's thread with this library, which the system loads into the setup program, and the
// hook measures each visible control's text there, with the control's own font, into a report
// file that wine-probe prints.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "tests/win32_gui/text_fit.h"
#include "tests/win32_gui/utf8.h"

namespace {

// One line per visible control: class, text, "fits" or "cut", the sizes compared.
BOOL CALLBACK ReportControl(HWND control, LPARAM report) {
  if (!IsWindowVisible(control)) return TRUE;
  wchar_t class_name[256] = {};
  GetClassNameW(control, class_name, 256);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  const TextFit fit = MeasureTextFit(control);
  std::string line = Utf8(class_name) + "\t" + Utf8(text) + "\t" + (fit.fits ? "fits" : "cut") +
                     "\t" + fit.explanation + "\n";
  std::fputs(line.c_str(), reinterpret_cast<std::FILE*>(report));
  return TRUE;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeMeasureTexts(int code, WPARAM w, LPARAM l) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(l);
  const UINT measure = RegisterWindowMessageW(kProbeMeasureMessage);
  if (code == HC_ACTION && message != nullptr && message->message == measure) {
    if (std::FILE* report = _wfopen(ProbeReportPath().c_str(), L"wb")) {
      EnumChildWindows(message->hwnd, ReportControl, reinterpret_cast<LPARAM>(report));
      std::fclose(report);
    }
  }
  return CallNextHookEx(nullptr, code, w, l);
}
