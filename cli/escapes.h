// The console tool's backslash escapes: names in --tsv fields, names in the
// text listing, and ITEM arguments, which take the listing's form back.
#pragma once
#include <string>
#include <string_view>

// A --tsv field: tab, newline, carriage return and backslash written as \t,
// \n, \r and \\, so that every row is one line of tab-separated fields; every
// other byte as it is.
std::string tsv_field(std::string_view text);

// A name as the text listing shows it, in the form an ITEM argument takes:
// control bytes and bytes that are not UTF-8 as \xHH, a backslash that would
// read as an escape as \\; every other byte (other backslashes included) as it is.
std::string listed_name(std::string_view name);

// A message for the terminal, names inside it included: control bytes and
// bytes that are not UTF-8 as \xHH, as listed_name writes them, line breaks
// kept (a carriage return before one dropped), backslashes as they are, so
// that a message holding listed names reads the same. No name inside it can
// move the cursor or rewrite what is shown.
std::string terminal_lines(std::string_view text);

// A field of one line (stat's values, the listing's container column): as
// terminal_lines, line breaks written \x0a too, so that nothing read from a
// disk can add a line of its own.
std::string terminal_line(std::string_view text);

// An ITEM argument with its escapes undone: \xHH (two hex digits) is that
// byte, \\ one backslash; any other backslash stays as it is, since ext2
// names may hold them ("C:\Windows" is a name).
std::string item_argument(std::string_view text);
