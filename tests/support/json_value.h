#pragma once
// A small JSON reader for the runner's answers in tests.

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct Json {
    using Array = std::vector<Json>;
    using Object = std::map<std::string, Json>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> v;

    static Json parse(const std::string& text);  // throws std::runtime_error on bad input

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(v); }
    bool has(const std::string& key) const;
    const Json& operator[](const std::string& key) const;  // throws when missing
    const Json& operator[](size_t i) const;
    size_t size() const;
    double num() const { return std::get<double>(v); }
    bool boolean() const { return std::get<bool>(v); }
    const std::string& str() const { return std::get<std::string>(v); }
    const Array& arr() const { return std::get<Array>(v); }
    const Object& obj() const { return std::get<Object>(v); }
};
