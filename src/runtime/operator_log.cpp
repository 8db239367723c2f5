#include "runtime/operator_log.h"

#include <iostream>
#include <vector>

namespace rt {

namespace {

// The logs serving the process, the latest last; tellOperator() writes to that one. Guarded:
// a sound may be reported from the audio thread while the UI thread ends a log.
std::mutex processLogsMutex;
std::vector<OperatorLog*> processLogs;

}  // namespace

OperatorLog::PrefixedLines::PrefixedLines(std::string prefix, std::streambuf* target)
    : prefix_(std::move(prefix)), target_(target) {}

bool OperatorLog::PrefixedLines::put(char c) {
    if (atLineStart_ && target_->sputn(prefix_.data(), std::streamsize(prefix_.size())) !=
                            std::streamsize(prefix_.size()))
        return false;
    atLineStart_ = c == '\n';
    return target_->sputc(c) != traits_type::eof();
}

OperatorLog::PrefixedLines::int_type OperatorLog::PrefixedLines::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    std::lock_guard lock(mutex);
    return put(traits_type::to_char_type(c)) ? c : traits_type::eof();
}

std::streamsize OperatorLog::PrefixedLines::xsputn(const char* s, std::streamsize n) {
    std::lock_guard lock(mutex);
    for (std::streamsize i = 0; i < n; ++i)
        if (!put(s[i])) return i;
    // A line told is seen at once, also when the program ends right after it.
    if (n > 0 && s[n - 1] == '\n') target_->pubsync();
    return n;
}

int OperatorLog::PrefixedLines::sync() {
    std::lock_guard lock(mutex);
    return target_->pubsync();
}

OperatorLog::OperatorLog(std::string program, std::ostream& out)
    : lines_(std::move(program) + ": ", out.rdbuf()), stream_(&lines_) {}

OperatorLog::~OperatorLog() {
    stream_.flush();
    std::lock_guard lock(processLogsMutex);
    std::erase(processLogs, this);
}

void OperatorLog::tell(std::string_view line) {
    writeLine(stream_, line);
}

void writeLine(std::ostream& out, std::string_view line) {
    std::string whole(line);
    whole += '\n';
    out.write(whole.data(), std::streamsize(whole.size()));
}

void OperatorLog::serveTheProcess() {
    std::lock_guard lock(processLogsMutex);
    processLogs.push_back(this);
}

void tellOperator(std::string_view line) {
    std::lock_guard lock(processLogsMutex);
    if (processLogs.empty()) {
        std::cerr << line << '\n';
        return;
    }
    processLogs.back()->tell(line);
}

}  // namespace rt
