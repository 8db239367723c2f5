/*
 * Appends JSON text to one string and places the commas itself. A stack holds one flag per open
 * object or array, telling whether its next entry is the first, and a separate mark says that a
 * key was just written. The caller supplies matching begin and end calls and a key before each
 * value in an object.
 */
#pragma once
// A small streaming JSON writer for the headless runner's answers (one object per line).

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace rt {

class JsonWriter {
  public:
    JsonWriter& beginObject() { return open('{'); }
    JsonWriter& endObject() { return close('}'); }
    JsonWriter& beginArray() { return open('['); }
    JsonWriter& endArray() { return close(']'); }

    JsonWriter& key(const std::string& k) {
        separate();
        writeString(k);
        out_ += ':';
        afterKey_ = true;
        return *this;
    }
    JsonWriter& value(const std::string& s) {
        separate();
        writeString(s);
        return *this;
    }
    JsonWriter& value(const char* s) { return value(std::string(s)); }
    JsonWriter& value(bool b) {
        separate();
        out_ += b ? "true" : "false";
        return *this;
    }
    JsonWriter& value(int n) { return value(double(n)); }
    JsonWriter& value(long n) { return value(double(n)); }
    JsonWriter& value(long long n) { return value(double(n)); }
    JsonWriter& value(unsigned long n) { return value(double(n)); }
    JsonWriter& value(double d) {
        separate();
        // JSON has no infinity or NaN. Whole numbers below 1e15 are written without a fraction,
        // 3.0 as 3; others get six significant digits, 0.1234567 as 0.123457.
        if (!std::isfinite(d)) {
            out_ += "null";
        } else if (d == std::floor(d) && std::fabs(d) < 1e15) {
            out_ += std::to_string(static_cast<long long>(d));
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.6g", d);
            out_ += buf;
        }
        return *this;
    }
    JsonWriter& null() {
        separate();
        out_ += "null";
        return *this;
    }
    template <class T>
    JsonWriter& field(const std::string& k, const T& v) {
        key(k);
        return value(v);
    }

    const std::string& str() const { return out_; }

  private:
    JsonWriter& open(char c) {
        // Must come before the push, so that the comma is decided by the enclosing level and not
        // the new one.
        separate();
        out_ += c;
        first_.push_back(true);
        return *this;
    }
    JsonWriter& close(char c) {
        out_ += c;
        if (!first_.empty()) first_.pop_back();
        return *this;
    }
    // In an array, value(1) finds the flag true, clears it and writes no comma; value(2) finds it
    // false and gives "[1,2". A value after a key skips this, since the key already took the
    // comma.
    void separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!first_.empty()) {
            if (!first_.back()) out_ += ',';
            first_.back() = false;
        }
    }
    // Escaped by a kept JSON library; bytes that are not UTF-8 become U+FFFD, so that every
    // answer is valid JSON whatever a command held.
    void writeString(const std::string& s);
    std::string out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

}  // namespace rt
