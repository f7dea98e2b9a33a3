// Windows backend of the dialogs and the message box in platform.h: the
// common file dialogs and MessageBoxW, each running its own modal loop.
// windows.h must come first: the other system headers rely on what it
// defines.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <string>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

using namespace platform_detail;

namespace {

wchar_t* asWide(char16_t* text) {
    return reinterpret_cast<wchar_t*>(text);
}
const wchar_t* asWide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

// Display text and pattern separated by NULs; the literal's own terminator
// is the second NUL that ends the list.
const wchar_t kFilter[] = L"ZBM File(*.zbm)\0*.ZBM\0All File(*.*)\0*.*\0";

// The dialogs belong to the window that is drawing, so that it cannot be
// used meanwhile and the dialog stays in front of it.
HWND ownerWindow() {
    HDC dc = wglGetCurrentDC();
    return dc ? WindowFromDC(dc) : nullptr;
}

std::string pathIn(const char16_t* buffer) {
    return toUtf8(std::u16string(buffer));
}

}  // namespace

ofFileDialogResult openMappingDialog(std::string title, std::string defaultPath) {
    char16_t file[kDialogPathUnits] = {};
    std::u16string caption = fromUtf8(title);
    std::u16string folder;

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ownerWindow();
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = asWide(file);
    dialog.nMaxFile = kDialogPathUnits;
    dialog.lpstrTitle = asWide(caption.c_str());
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!defaultPath.empty()) {
        folder = fromUtf8(ofToDataPath(defaultPath));
        dialog.lpstrInitialDir = asWide(folder.c_str());
    }

    std::string path;
    if (GetOpenFileNameW(&dialog))
        path = pathIn(file);
    else
        CommDlgExtendedError();  // a cancel and a failure look the same to the caller
    return platform_detail::dialogResult(path);
}

ofFileDialogResult saveMappingDialog(std::string defaultName, std::string /*message*/) {
    char16_t file[kDialogPathUnits] = {};
    std::u16string name = clampUtf16(fromUtf8(defaultName), kDialogPathUnits - 1);
    name.copy(file, name.size());

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ownerWindow();
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = asWide(file);
    dialog.nMaxFile = kDialogPathUnits;
    dialog.lpstrDefExt = L"zbm";
    dialog.lpstrTitle = L"Select Output File";
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

    std::string path;
    if (GetSaveFileNameW(&dialog)) path = pathIn(file);
    return platform_detail::dialogResult(path);
}

void alert(std::string text) {
    ofLogNotice() << "alert:" << text;
    std::u16string message = toWide(text);
    MessageBoxW(nullptr, asWide(message.c_str()), L"alert", MB_OK);
}

UnsavedAnswer askToSaveChanges(std::string text) {
    std::u16string message = toWide(text);
    // Owned by the drawing window, like the file dialogs: the question is
    // about what that window shows.
    const int answer =
        MessageBoxW(ownerWindow(), asWide(message.c_str()), L"Unsaved changes", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) return UnsavedAnswer::Save;
    if (answer == IDNO) return UnsavedAnswer::Discard;
    if (answer == 0) {
        ofLogError() << "unsaved changes: the message box failed (error " << GetLastError() << ")";
        return UnsavedAnswer::NotAsked;
    }
    return UnsavedAnswer::Cancel;
}
