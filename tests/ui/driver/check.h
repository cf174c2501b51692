/*
 * Turns a condition that does not hold into a CheckFailed exception, whose message joins the
 * caller's explanation and the condition's source text.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace ui {

// A scenario stops at its first failed check.
class CheckFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The do-while makes the macro one statement, so it also fits an unbraced if with an else.
#define UI_CHECK(condition, what)                                                              \
    do {                                                                                       \
        if (!(condition)) throw ::ui::CheckFailed(std::string(what) + " [" #condition "]");   \
    } while (false)

std::string Narrow(const std::wstring& text);

}  // namespace ui
