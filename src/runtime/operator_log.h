#pragma once
// What a program tells whoever runs it, one line per event, each line starting with the
// program's name ("kalvorin: cannot read ..."), as command-line programs do. The name is put in
// one place, here: the parts that tell something (the store, the settings, the network) write
// bare lines to the log's stream, or through tellOperator() where no stream is handed to them.

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace rt {

class OperatorLog {
  public:
    OperatorLog(std::string program, std::ostream& out);
    // Ends its time as the process's log, if it is that.
    ~OperatorLog();
    OperatorLog(const OperatorLog&) = delete;
    OperatorLog& operator=(const OperatorLog&) = delete;

    // Every line written here reaches `out` with the program's name before it.
    std::ostream& stream() { return stream_; }
    // One whole line (without its line end), also from another thread than the UI's.
    void tell(std::string_view line);

    // From now until it is destroyed, tellOperator() writes here: the log of the process.
    void serveTheProcess();

  private:
    class PrefixedLines : public std::streambuf {
      public:
        PrefixedLines(std::string prefix, std::streambuf* target);
        std::recursive_mutex mutex;

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

      private:
        bool put(char c);
        std::string prefix_;
        std::streambuf* target_;
        bool atLineStart_ = true;
    };

    PrefixedLines lines_;
    std::ostream stream_;
};

// `line` and its line end in one unformatted write: lines written from several threads never mix
// (a log's stream takes each write whole), and no formatting state of the shared stream changes.
void writeLine(std::ostream& out, std::string_view line);

// One line for whoever runs the program, through the process's log; on standard error as it is
// while the process has none (a unit test of the runtime).
void tellOperator(std::string_view line);

}  // namespace rt
