/*
 * Turns stored values, which may be absent, a number or a text, into the numbers, truth values and
 * comparisons the game asks for. Each reading switches on the value's kind and sends texts through
 * one hand-written numeral grammar before std::from_chars sees them, so forms such as "inf" never
 * reach the conversion. Failure to read a number travels as NaN, which the comparisons then answer
 * with false. The functions keep no state.
 */
#include "runtime/store/readings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace rt {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A fixed set keeps the result independent of the locale, and a negative char is no problem here
// as it would be for std::isspace.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Rough decimal magnitude of a checked numeral whose value does not fit a double: positive means
// it is too large (infinity), otherwise too small (zero).
long magnitudeOf(std::string_view numeral) {
    // For "1e400" the digits give 1 and the exponent 400, so the result is 401 and the caller
    // picks infinity. For "0.0001e-400" they give -3 and -400, so -403 means zero.
    const std::size_t exponentAt = numeral.find_first_of("eE");
    long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = numeral.substr(exponentAt + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        // std::from_chars accepts no leading '+', so the sign is taken off and a minus applied
        // afterwards.
        if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec !=
            std::errc()) {
            exponent = 1'000'000;  // beyond any digit count a text could hold
        }
        if (negative) exponent = -exponent;
        numeral = numeral.substr(0, exponentAt);
    }
    // Without a point, find() returns npos and min() puts the point behind the last digit.
    const std::size_t point = std::min(numeral.find('.'), numeral.size());
    const std::size_t first = numeral.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    // Digits before the point count up, zeros after it count down.
    const long position =
        first < point ? static_cast<long>(point - first) : -static_cast<long>(first - point - 1);
    return position + exponent;
}

// Converts an unsigned decimal numeral that has already been checked.
double convertNumeral(std::string_view numeral) {
    double value = 0;
    const auto [end, error] =
        std::from_chars(numeral.data(), numeral.data() + numeral.size(), value);
    (void)end;
    // On this error from_chars leaves value unchanged and does not tell overflow from underflow,
    // so the magnitude decides.
    if (error == std::errc::result_out_of_range) {
        return magnitudeOf(numeral) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

// Length of the digit run at the start of text.
std::size_t digitRun(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && isDigit(text[n])) ++n;
    return n;
}

// Splits off a leading sign; returns -1 or +1.
double takeSign(std::string_view& text) {
    // Only one sign is removed. In "+-1" the minus stays behind and the digit checks of the
    // callers reject it.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const double sign = text.front() == '-' ? -1.0 : 1.0;
        text.remove_prefix(1);
        return sign;
    }
    return 1.0;
}

// Expects the sign to be gone already. Digits may stand on either side of the point, so "5." and
// ".5" pass while "." fails; "1e" fails because an exponent needs digits.
bool isDecimalNumeral(std::string_view text) {
    std::size_t i = digitRun(text);
    std::size_t digits = i;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = digitRun(text.substr(i + 1));
        digits += fraction;
        i += 1 + fraction;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent = digitRun(text.substr(i));
        if (exponent == 0) return false;
        i += exponent;
    }
    // Anything left over, as in "12 stars", makes the whole text no numeral.
    return i == text.size();
}

// The number a value stands for in a number comparison.
double comparedNumber(const StoredValue& value) {
    switch (value.kind()) {
        case StoredValue::Kind::None:
            return 0.0;
        case StoredValue::Kind::Number:
            return value.number();
        case StoredValue::Kind::Text:
            return textToNumber(value.text());
    }
    // NaN makes every comparison built on this false.
    return kNaN;
}

}  // namespace

// The empty check must come before the sign is taken: blank text is 0, but a lone "-" is NaN.
double textToNumber(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return 0.0;
    const double sign = takeSign(text);
    if (!isDecimalNumeral(text)) return kNaN;
    return sign * convertNumeral(text);
}

double asCounter(const StoredValue& value) {
    switch (value.kind()) {
        case StoredValue::Kind::None:
            return 0.0;
        case StoredValue::Kind::Number:
            return value.number();
        case StoredValue::Kind::Text: {
            const double number = textToNumber(value.text());
            // Only NaN from a text becomes 0; a stored number that is NaN is returned as it is.
            return std::isnan(number) ? 0.0 : number;
        }
    }
    return 0.0;
}

bool isSet(const StoredValue& value) {
    switch (value.kind()) {
        case StoredValue::Kind::None:
            return false;
        case StoredValue::Kind::Number:
            return value.number() != 0 && !std::isnan(value.number());
        case StoredValue::Kind::Text:
            // The text "0" therefore counts as set, unlike the number 0.
            return !value.text().empty();
    }
    return false;
}

double parseInteger(const StoredValue& value) {
    switch (value.kind()) {
        case StoredValue::Kind::None:
            return kNaN;
        case StoredValue::Kind::Number:
            return value.number();
        case StoredValue::Kind::Text: {
            std::string_view text = value.text();
            while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
            const double sign = takeSign(text);
            const std::size_t digits = digitRun(text);
            if (digits == 0) return kNaN;
            // Only the digit run is converted, so "1e3" gives 1, and a run too long for a double
            // gives infinity.
            return sign * convertNumeral(text.substr(0, digits));
        }
    }
    return kNaN;
}

bool equalsText(const StoredValue& value, std::string_view text) {
    switch (value.kind()) {
        case StoredValue::Kind::None:
            return false;
        case StoredValue::Kind::Number:
            // The comparison is by characters: the number 1 equals "1" but neither "1.0" nor "01".
            return numberText(value.number()) == text;
        case StoredValue::Kind::Text:
            return value.text() == text;
    }
    return false;
}

bool equalsNumber(const StoredValue& value, double number) {
    // No value is ruled out first, since comparedNumber() would turn it into 0 and make it equal
    // to 0.
    return !value.isNone() && comparedNumber(value) == number;
}

bool lessThan(const StoredValue& value, double number) {
    return comparedNumber(value) < number;
}

bool greaterThan(const StoredValue& value, double number) {
    return comparedNumber(value) > number;
}

std::string numberText(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
    if (number == 0) return "0";  // also -0
    char buffer[64];
    // Below 1e21 a whole number has at most 21 digits, which fits the buffer with its sign. From
    // there on the shortest form is used, so 1e21 becomes "1e+21".
    const bool whole = std::trunc(number) == number && std::fabs(number) < 1e21;
    const auto result =
        whole ? std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed)
              : std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

}  // namespace rt
