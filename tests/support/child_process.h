#pragma once
// A program of ours run as a child process for end-to-end tests: its standard input and output
// as pipes (for the headless runner's one command, one answer lines), its standard error in a
// file, its environment the test's plus some variables. Ended with SIGTERM when the test is done.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class ChildProcess {
  public:
    // stdoutFile empty: standard output is a pipe that ask() reads; else it goes to that file
    // (a server's log must never fill a pipe that nobody reads).
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env,
                 const std::filesystem::path& stderrFile,
                 const std::filesystem::path& stdoutFile = {}) {
        // A child that has died must fail the test, not end it by SIGPIPE at the next write.
        ::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipes");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        if (stdoutFile.empty())
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(),
                                             O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
        }
        for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        if (rc != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + argv[0]);
        }
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Sends one line and returns the one line that answers it (empty on time-out or an end).
    std::string ask(const std::string& line,
                    std::chrono::seconds limit = std::chrono::seconds(30)) {
        const std::string text = line + "\n";
        if (write(toChild_, text.data(), text.size()) != ssize_t(text.size())) return {};
        return readLine(limit);
    }

    // Whether the child has ended (and then its exit status).
    bool ended(int* status = nullptr) {
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
        if (status) *status = status_;
        return pid_ <= 0;
    }

    void signal(int sig) {
        if (pid_ > 0) kill(pid_, sig);
    }

    // Closes its input and waits up to `grace` for it to end by itself, then sends SIGTERM.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(5)) {
        if (toChild_ >= 0) close(toChild_);
        toChild_ = -1;
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (!ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!ended()) {
            kill(pid_, SIGTERM);
            waitpid(pid_, &status_, 0);
            pid_ = -1;
        }
        if (fromChild_ >= 0) close(fromChild_);
        fromChild_ = -1;
        return status_;
    }

  private:
    std::string readLine(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{fromChild_, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(fromChild_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, size_t(n));
        }
    }

    pid_t pid_ = -1;
    int status_ = 0;
    int toChild_ = -1, fromChild_ = -1;
    std::string buffer_;
};
