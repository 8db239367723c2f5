#pragma once
// The built kalvorin-score-server as a child process, started with the given flags on a port the
// system chooses; its standard error goes to a file the test can read. Killed if still running
// when the object goes.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class ServerProcess {
  public:
    explicit ServerProcess(std::vector<std::string> flags) {
        log_ =
            std::filesystem::temp_directory_path() /
            ("kalvorin-server-" + std::to_string(getpid()) + "-" + std::to_string(next()) + ".log");
        std::vector<std::string> args = {KALVORIN_SCORE_SERVER_BINARY};
        args.insert(args.end(), flags.begin(), flags.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = fdopen(out[0], "r");
        // The first line says the port, or the process ends without one.
        char line[256];
        if (pid_ > 0 && stdout_ && std::fgets(line, sizeof line, stdout_)) {
            firstLine_ = line;
            if (firstLine_.rfind("listening on port ", 0) == 0)
                port_ = std::stoi(firstLine_.substr(18));
        }
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_) std::fclose(stdout_);
        std::filesystem::remove(log_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // 0 when the server did not start.
    int port() const { return port_; }
    // What it wrote first on standard output ("listening on port N\n", or what --version says).
    const std::string& firstLine() const { return firstLine_; }
    // What it wrote on standard output after the first line, up to its end.
    std::string restOfOutput() {
        std::string text;
        char chunk[4096];
        while (stdout_ && std::fgets(chunk, sizeof chunk, stdout_)) text += chunk;
        return text;
    }
    pid_t pid() const { return pid_; }
    void signal(int sig) { kill(pid_, sig); }
    // The exit status once the process ended within the time, else -1.
    int exitStatus(int timeoutMs = 10000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string errors() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    static int next() {
        static int n = 0;
        return n++;
    }
    pid_t pid_ = -1;
    FILE* stdout_ = nullptr;
    int port_ = 0;
    std::string firstLine_;
    std::filesystem::path log_;
};
