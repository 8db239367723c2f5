#pragma once

// The five ways the game reads a stored value, kept in one place so that every screen reads a
// value the same way. "No value" is a key that was never written.
//
//   reading            no value               a number                   a text
//   asCounter          0                      the number                 its numeral, 0 if none
//   isSet              false                  true unless 0 or NaN       true unless empty
//   parseInteger       NaN                    the number                 leading whole number, NaN
//   if none equalsText         false                  its text form ("1")        compared unchanged
//   equalsNumber       false                  compared                   converted (textToNumber)
//   first lessThan/greater   compared as 0          compared                   converted
//   (textToNumber) first
//
// NaN is equal to, less than and greater than nothing, and a sum with it stays NaN.

#include <string>
#include <string_view>

#include "runtime/store/stored_value.h"

namespace rt {

// The value as a count. The game only counts in numbers; a text (which the game never writes
// under a counter key) counts as its numeral, or 0 when it is none, so that counting on from it
// always gives a number again.
double asCounter(const StoredValue& value);

// Whether the value counts as set: no value, 0, NaN and the empty text do not.
bool isSet(const StoredValue& value);

// A number is taken as it is. A text gives the whole number it begins with: leading white space
// is skipped, one sign ('+' or '-') may stand right before the digits, and reading stops at the
// first non-digit, so "2.5" gives 2, "12 stars" gives 12 and " -3" gives -3. A text that does not
// begin with a whole number ("", "abc", "+", ".5", "x1") gives NaN, as does no value. Digits are
// decimal only ("0x1F" gives 0).
double parseInteger(const StoredValue& value);

// Equal to the given text: a number through its text form (numberText), a text unchanged,
// no value never.
bool equalsText(const StoredValue& value, std::string_view text);

// Number comparisons. No value equals no number, and counts as 0 for less and greater.
bool equalsNumber(const StoredValue& value, double number);
bool lessThan(const StoredValue& value, double number);
bool greaterThan(const StoredValue& value, double number);

// The number a text denotes when the whole text (white space around it aside) is a decimal
// numeral: optional sign, digits with an optional fraction, optional exponent ("12", "-1.5",
// "2e3"). A text that is empty or only white space denotes 0; anything else is NaN. Hex, "inf"
// and "nan" are no numerals here.
double textToNumber(std::string_view text);

// The decimal text form of a number: whole numbers without a fraction ("1", "-40", "0" also for
// -0), others in the shortest form that reads back to the same number ("2.5", "0.1"); "NaN",
// "Infinity" and "-Infinity" for the rest.
std::string numberText(double number);

}  // namespace rt
