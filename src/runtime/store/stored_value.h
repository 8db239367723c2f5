#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>

namespace rt {

// One value of the progress store: nothing (a key never written), a number or a text.
// The kind is part of the value: a number written is read back as a number, a text as a text.
class StoredValue {
  public:
    enum class Kind { None, Number, Text };

    StoredValue() = default;
    static StoredValue ofNumber(double number) { return StoredValue(number); }
    static StoredValue ofText(std::string text) { return StoredValue(std::move(text)); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isText() const { return kind() == Kind::Text; }

    // Only valid for the matching kind (std::bad_variant_access otherwise).
    double number() const { return std::get<double>(value_); }
    const std::string& text() const { return std::get<std::string>(value_); }

    // Same kind and same content; a NaN number equals nothing, as everywhere else.
    bool operator==(const StoredValue&) const = default;

  private:
    explicit StoredValue(double number) : value_(number) {}
    explicit StoredValue(std::string text) : value_(std::move(text)) {}

    // The alternatives are in the order of Kind.
    std::variant<std::monostate, double, std::string> value_;
};

// Stored pairs by key, in key order; looked up with any string type.
using StoredValues = std::map<std::string, StoredValue, std::less<>>;

}  // namespace rt
