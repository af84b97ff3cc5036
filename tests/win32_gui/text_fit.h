#pragma once

// Whether a control's text fits inside it, measured with the control's own font: the check that
// no text is cut, at any scale. Shared by the in-process suite and wine-probe-hook.dll, which
// measures inside the setup program for wine-probe.exe (a font can be selected only by the
// program that made it).
#include <windows.h>

#include <string>

// The message wine-probe sends the setup window to have its texts measured, and the file the
// hook writes its report into.
inline constexpr wchar_t kProbeMeasureMessage[] = L"VelomarkProbeMeasureTexts";
inline std::wstring ProbeReportPath() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  return std::wstring(folder) + L"wine-probe-fits.txt";
}

struct TextFit {
  bool fits = true;
  // The sizes compared, "needs W x H, has W x H", or why the text couldn't be measured; empty
  // for a control with no text.
  std::string explanation;
};

inline TextFit MeasureTextFit(HWND control) {
  wchar_t class_name[64] = {};
  GetClassNameW(control, class_name, 64);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  const bool is_static = _wcsicmp(class_name, L"Static") == 0;
  const bool is_button = _wcsicmp(class_name, L"Button") == 0;
  const bool is_edit = _wcsicmp(class_name, L"Edit") == 0;
  if ((!is_static && !is_button && !is_edit) ||
      (is_static && (style & SS_TYPEMASK) == SS_OWNERDRAW)) {
    return {};  // no text of its own
  }
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    return {false, "no answer"};
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  if (text.empty()) return {};
  DWORD_PTR font = 0;
  SendMessageTimeoutW(control, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 5000, &font);

  RECT client;
  GetClientRect(control, &client);
  int room_width = client.right - client.left;
  int room_height = client.bottom - client.top;
  if (is_button) {
    // Inside the push button's raised edge and, one pixel further in, its focus rectangle.
    const int inset = GetSystemMetrics(SM_CXEDGE) + 1;
    room_width -= 2 * inset;
    room_height -= 2 * inset;
  } else if (is_edit) {
    DWORD_PTR margins = 0;
    SendMessageTimeoutW(control, EM_GETMARGINS, 0, 0, SMTO_ABORTIFHUNG, 5000, &margins);
    room_width -= LOWORD(margins) + HIWORD(margins);
  }

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font != 0 ? reinterpret_cast<HFONT>(font)
                                           : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  TextFit fit;
  if (old == nullptr || old == HGDI_ERROR) {
    fit = {false, "the control's font can't be selected"};
  } else {
    int width = 0;
    int height = 0;
    if (is_static && (style & SS_TYPEMASK) == SS_LEFT) {  // wrapped at words
      RECT needed{0, 0, room_width, 0};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      width = needed.right - needed.left;
      height = needed.bottom - needed.top;
    } else {
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      // The last character's advance ends in the space after its ink, which may be clipped.
      ABC last{};
      if (GetCharABCWidthsW(dc, text.back(), text.back(), &last) && last.abcC > 0) {
        extent.cx -= last.abcC;
      }
      width = extent.cx;
      height = extent.cy;
    }
    fit.fits = width <= room_width && height <= room_height;
    fit.explanation = "needs " + std::to_string(width) + " x " + std::to_string(height) + ", has " +
                      std::to_string(room_width) + " x " + std::to_string(room_height);
    SelectObject(dc, old);
  }
  DeleteDC(dc);
  return fit;
}
