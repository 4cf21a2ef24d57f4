/*
 * Joins the exception's what() and the activity into one sentence, adding no punctuation at the
 * end.
 */
#include "base/error_while_text.h"

std::string error_while_text(const std::exception& error, const std::string& activity) {
    return std::string("Error '") + error.what() + "' occured while " + activity;
}
