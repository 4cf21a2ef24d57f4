// error_while_text: the sentence in which every layer reports a caught error.
#pragma once
#include <exception>
#include <string>

// "Error '" + the error's full text + "' occured while " + activity, where the
// activity carries its own ending ("scaning disks.", "reading file 'x'.").
std::string error_while_text(const std::exception& error, const std::string& activity);
