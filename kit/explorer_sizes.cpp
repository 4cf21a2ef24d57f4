// explorer_sizes: the shell's own formatting calls, which follow the user's locale.
#include "kit/explorer_sizes.h"

#include <windows.h>
#include <shlwapi.h>

#include <array>

// Turns byte counts into display text by three separate routes that share no state. The two
// shorter forms hand the number to a shell call and return empty text if that call fails. The
// exact count is built from decimal digits and the user's separators, and falls back to ungrouped
// digits.
std::wstring kilobyte_size_text(std::uint64_t bytes) {
    std::array<wchar_t, 64> text{};
    if (!StrFormatKBSizeW(static_cast<LONGLONG>(bytes), text.data(), static_cast<UINT>(text.size()))) return {};
    return text.data();
}

std::wstring short_size_text(std::uint64_t bytes) {
    std::array<wchar_t, 64> text{};
    if (!StrFormatByteSizeW(static_cast<LONGLONG>(bytes), text.data(), static_cast<UINT>(text.size()))) return {};
    return text.data();
}

std::wstring byte_count_text(std::uint64_t bytes) { return count_text(bytes) + L" bytes"; }

std::wstring count_text(std::uint64_t count) {
    const std::wstring digits = std::to_wstring(count);
    // Without a leading zero the number format writes nothing at all for 0.
    if (count == 0) return digits;
    // No decimals; the rest (separator, grouping) as the user has them.
    NUMBERFMTW format{};
    wchar_t decimal[8] = {};
    wchar_t thousands[8] = {};
    wchar_t grouping[16] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands, 8);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, grouping, 16);
    format.NumDigits = 0;
    format.LeadingZero = 0;
    // "3;0" is 3 digits in each group; "3;2;0" the Indian 3 then 2s.
    format.Grouping = grouping[0] >= L'0' && grouping[0] <= L'9' ? static_cast<UINT>(grouping[0] - L'0') : 3;
    if (grouping[1] == L';' && grouping[2] >= L'1' && grouping[2] <= L'9')
        format.Grouping = format.Grouping * 10 + static_cast<UINT>(grouping[2] - L'0');
    format.lpDecimalSep = decimal;
    format.lpThousandSep = thousands;
    format.NegativeOrder = 1;
    std::array<wchar_t, 64> text{};
    if (!GetNumberFormatW(LOCALE_USER_DEFAULT, 0, digits.c_str(), &format, text.data(), static_cast<int>(text.size())))
        return digits;
    return text.data();
}

std::wstring size_in_words(std::uint64_t bytes) {
    return bytes < 1024 ? byte_count_text(bytes) : short_size_text(bytes) + L" (" + byte_count_text(bytes) + L")";
}
