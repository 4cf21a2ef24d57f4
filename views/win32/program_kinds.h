// program_kinds: the kinds of file that Windows runs as code when they are
// opened (programs, scripts, shortcuts, installers, HTML applications, help
// files, search libraries and the like), which Open never starts from a disk.
#pragma once
#include <string>

// The extension (".bat"), lower case, of a name as Windows opens it: trailing
// dots and spaces count for nothing; empty for none.
std::wstring opened_extension(const std::wstring& name);

// Windows' own judgement where it has one (AssocIsDangerous), our table of
// kinds below it in any case.
bool runs_code(const std::wstring& name);
