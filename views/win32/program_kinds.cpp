// program_kinds: the extensions Windows' attachment rules hold to run code.
#include "views/win32/program_kinds.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <iterator>
#include <cwctype>
#include <string_view>

namespace {

// The high-risk kinds of the Attachment Manager, with the shortcut, library,
// package and disk kinds that start or mount something when opened.
constexpr std::wstring_view code_kinds[] = {
    L".ade",         L".adp",        L".app",          L".application", L".appref-ms",     L".appx",
    L".appxbundle",  L".asp",        L".aspx",         L".asx",         L".bas",           L".bat",
    L".bgi",         L".cab",        L".cer",          L".chm",         L".cmd",           L".cnt",
    L".com",         L".cpl",        L".crt",          L".csh",         L".der",           L".diagcab",
    L".dll",         L".exe",        L".fxp",          L".gadget",      L".grp",           L".hlp",
    L".hpj",         L".hta",        L".htc",          L".inf",         L".ins",           L".iso",
    L".isp",         L".its",        L".jar",          L".jnlp",        L".js",            L".jse",
    L".ksh",         L".library-ms", L".lnk",          L".mad",         L".maf",           L".mag",
    L".mam",         L".maq",        L".mar",          L".mas",         L".mat",           L".mau",
    L".mav",         L".maw",        L".mcf",          L".mda",         L".mdb",           L".mde",
    L".mdt",         L".mdw",        L".mdz",          L".msc",         L".msh",           L".msh1",
    L".msh1xml",     L".msh2",       L".msh2xml",      L".mshxml",      L".msi",           L".msix",
    L".msixbundle",  L".msp",        L".mst",          L".msu",         L".ocx",           L".ops",
    L".osd",         L".pcd",        L".pif",          L".pl",          L".plg",           L".prf",
    L".prg",         L".printerexport", L".ps1",       L".ps1xml",      L".ps2",           L".ps2xml",
    L".psc1",        L".psc2",       L".psd1",         L".psm1",        L".py",            L".pyc",
    L".pyo",         L".pyw",        L".pyz",          L".pyzw",        L".reg",           L".scf",
    L".scr",         L".sct",        L".search-ms",    L".searchconnector-ms", L".settingcontent-ms", L".shb",
    L".shs",         L".sys",        L".theme",        L".url",         L".vb",            L".vbe",
    L".vbp",         L".vbs",        L".vhd",          L".vhdx",        L".vsmacros",      L".vsw",
    L".webpnp",      L".website",    L".ws",           L".wsb",         L".wsc",           L".wsf",
    L".wsh",         L".xbap",       L".xll",          L".xnk",
};

}  // namespace

// Drops trailing dots and spaces, then cuts at the last dot of the final path component:
// "Setup.EXE. ." becomes "Setup.EXE" and gives ".exe". A name that is all dots and spaces shrinks
// to nothing and has no extension.
std::wstring opened_extension(const std::wstring& name) {
    std::wstring opened = name;
    while (!opened.empty() && (opened.back() == L'.' || opened.back() == L' ')) opened.pop_back();
    // Separators are searched for along with the dot, so that a dot in a folder's name does not
    // count. In "a.b\readme" the last hit is the backslash, and the result is empty.
    const std::size_t dot = opened.find_last_of(L".\\/");
    if (dot == std::wstring::npos || opened[dot] != L'.') return {};
    // The dot is kept, as the table's entries have it. A name such as ".bat" is all extension.
    std::wstring extension = opened.substr(dot);
    // The table is in lower case and compared exactly, so ".BAT" would be missed without this.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return extension;
}

// Goes by the name alone and never opens the file.
bool runs_code(const std::wstring& name) {
    const std::wstring extension = opened_extension(name);
    // Without an extension there is nothing to look up, and Windows is not asked.
    if (extension.empty()) return false;
    // A match must be whole: ".js" is in the table, while ".json" is not and goes on to the
    // question below. A hit settles the answer whatever Windows would say.
    if (std::find(std::begin(code_kinds), std::end(code_kinds), extension) != std::end(code_kinds)) return true;
    // Can only add kinds to the table's, never take one away.
    return AssocIsDangerous(extension.c_str()) != FALSE;
}
