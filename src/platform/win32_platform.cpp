// Windows backend of platform.h: COM/RPC for identifiers, the system's UTF-8
// code page for text, Win32 file handles for files and the shell for the
// roaming application-data folder.
//
// wchar_t and char16_t are both UTF-16 code units of 16 bits here, so wide
// buffers are handed between them by reinterpreting the pointer.
// windows.h must come first: the other system headers rely on what it
// defines.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <rpc.h>
#include <shlobj.h>
// clang-format on

#include <climits>
#include <cstdint>
#include <cwchar>
#include <random>
#include <system_error>

#include "ofLog.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

using namespace platform_detail;

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected on Windows");

namespace {

wchar_t* asWide(char16_t* text) {
    return reinterpret_cast<wchar_t*>(text);
}
const wchar_t* asWide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

std::wstring widePath(const std::string& path) {
    std::u16string wide = toWide(path);
    return std::wstring(asWide(wide.c_str()), wide.size());
}

}  // namespace

std::string generateUuid() {
    GUID id;
    HRESULT status = CoCreateGuid(&id);
    if (status != S_OK) {
        ofLogWarning() << "uuid generate error:" << static_cast<long>(status);
        return {};
    }
    RPC_CSTR text = nullptr;
    if (UuidToStringA(&id, &text) != RPC_S_OK) {
        ofLogWarning() << "uuid conversion error";
        return {};
    }
    std::string result(reinterpret_cast<const char*>(text));
    RpcStringFreeA(&text);
    return result;
}

std::u16string toWide(const std::string& text) {
    // Taking the input as NUL-terminated (length -1) is what drops everything
    // after an embedded NUL; the terminator is part of the size.
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::u16string buffer(size > 0 ? static_cast<std::size_t>(size) : 0, u'\0');
    if (size == 0 || MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, asWide(&buffer[0]), size) == 0)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "toWide");
    return std::u16string(buffer.c_str());
}

std::u16string fromUtf8(const std::string& text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, asWide(&out[0]), size);
    return out;
}

std::string toUtf8(const std::u16string& text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    int size = WideCharToMultiByte(CP_UTF8, 0, asWide(text.data()), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, asWide(text.data()), length, &out[0], size, nullptr, nullptr);
    return out;
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The name that really holds an existing file's data, through symbolic links
// and junctions, so that a rewrite replaces that file and not the link.
std::wstring finalPathOf(HANDLE file, const std::wstring& fallback) {
    DWORD size = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) return fallback;
    std::wstring path(size, L'\0');
    DWORD written = GetFinalPathNameByHandleW(file, &path[0], size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (written == 0 || written >= size) return fallback;
    path.resize(written);
    return path;
}

HANDLE createTempBeside(const std::wstring& target, std::wstring& tempPath) {
    std::size_t slash = target.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
    if (base.size() > 200) base.resize(200);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::uint64_t tag = (static_cast<std::uint64_t>(random()) << 32) ^ random();
        wchar_t suffix[24];
        std::swprintf(suffix, 24, L".%016llx", static_cast<unsigned long long>(tag));
        tempPath = folder + L"." + base + suffix;
        HANDLE file = CreateFileW(tempPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE file, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        left -= written;
    }
    return true;
}

}  // namespace

bool readWholeFile(std::string& text, std::string path) {
    text.clear();
    const std::wstring name = widePath(path);
    // Only a file on disk has an end worth reading to: a device (NUL, CON, a
    // serial port) or a pipe can give bytes for ever or wait for a writer.
    // Folders are refused before opening; what the name turns out to be once
    // open is checked on the handle.
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return refuseNotRegular(path, "a folder");
    }
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return refuseNotRegular(path, "a device or a pipe");
    }
    const auto tooLarge = [&] {
        CloseHandle(file);
        return refuseTooLarge(path);
    };
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > kLargestWholeFile) return tooLarge();
    std::string raw;
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            CloseHandle(file);
            return false;
        }
        if (got == 0) break;
        // The file may grow while it is read.
        if (raw.size() + got > static_cast<std::size_t>(kLargestWholeFile)) return tooLarge();
        raw.append(chunk, got);
    }
    CloseHandle(file);
    text = crLfToLf(raw);
    return true;
}

bool writeWholeFile(std::string text, std::string path, std::error_code* error) {
    // The first failure's code, kept across the clean-up calls after it.
    DWORD why = 0;
    const auto check = [&why](bool ok) {
        if (!ok && why == 0) why = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        return why == 0;
    };
    const auto report = [&] {
        if (error) *error = std::error_code(static_cast<int>(why), std::system_category());
        return why == 0;
    };
    if (path.empty()) {
        why = ERROR_PATH_NOT_FOUND;
        return report();
    }
    std::wstring target = widePath(path);

    DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            why = ERROR_DIRECTORY;
            return report();
        }
        HANDLE old =
            CreateFileW(target.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!check(old != INVALID_HANDLE_VALUE)) return report();
        target = finalPathOf(old, target);
        CloseHandle(old);
    }

    std::wstring temp;
    HANDLE file = createTempBeside(target, temp);
    if (!check(file != INVALID_HANDLE_VALUE)) return report();
    bool ok = check(writeAll(file, lfToCrLf(text)));
    if (ok) ok = check(FlushFileBuffers(file) != 0);
    if (!check(CloseHandle(file) != 0)) ok = false;
    // ReplaceFileW keeps the old file's attributes and security descriptor,
    // which a plain move would lose; a new file has nothing to keep.
    if (ok && exists)
        ok = check(ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                nullptr) != 0);
    else if (ok)
        ok = check(MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                   0);
    if (!ok) DeleteFileW(temp.c_str());
    return report();
}

bool writeNewFile(std::string text, std::string path, std::error_code* error) {
    DWORD why = 0;
    const auto check = [&why](bool ok) {
        if (!ok && why == 0) why = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        return why == 0;
    };
    if (path.empty()) {
        why = ERROR_PATH_NOT_FOUND;
    } else {
        const std::wstring target = widePath(path);
        // CREATE_NEW fails on any name that exists, a reparse point included.
        HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (check(file != INVALID_HANDLE_VALUE)) {
            bool ok = check(writeAll(file, lfToCrLf(text)));
            if (ok) ok = check(FlushFileBuffers(file) != 0);
            if (!check(CloseHandle(file) != 0)) ok = false;
            if (!ok) DeleteFileW(target.c_str());
        }
    }
    if (error)
        *error = why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS
                     ? std::make_error_code(std::errc::file_exists)
                     : std::error_code(static_cast<int>(why), std::system_category());
    return why == 0;
}

std::filesystem::path getAppDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    HRESULT result = SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (FAILED(result)) return {};
    return std::filesystem::path(folder) / L"Zobrel";
}

std::filesystem::path getUserDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    HRESULT result = SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (FAILED(result)) return {};
    return std::filesystem::path(folder) / L"Zobrel";
}
