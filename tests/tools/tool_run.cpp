/*
 * Runs a tool in a child process with its standard output and error sent to files in a temporary
 * directory. It waits for the tool and returns its exit status with both captured texts. Before
 * exec, the child applies the optional working directory and file-size limit, and it exits with
 * 127 if any of those steps fails, so the test sees such a failure as exit status 127. readPackage
 * turns the member list of a package into a map keyed by name.
 */
#include "tests/tools/tool_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "tests/support/package_members.h"
#include "tests/support/test_support.h"

namespace tool_run {

namespace {

constexpr int kExecFailed = 127;

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void execTool(const std::string& program, std::vector<char*>& argv,
                           const std::filesystem::path& out, const std::filesystem::path& err,
                           const Options& options) {
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 ||
        ::dup2(errFd, STDERR_FILENO) < 0) {
        ::_exit(kExecFailed);
    }
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
        ::_exit(kExecFailed);
    }
    if (options.fileSizeLimit > 0) {
        // The soft and hard limits are set alike, so the tool cannot raise the limit again.
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                           static_cast<rlim_t>(options.fileSizeLimit)};
        // Ignored, the signal of an oversized write turns into the error EFBIG.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
            ::_exit(kExecFailed);
        }
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(kExecFailed);
}

}  // namespace

Result run(const std::string& program, const std::vector<std::string>& args,
           const Options& options) {
    testing_support::TempDir capture;
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // execv needs mutable char pointers ending in a null, and these point into `words`, which must
    // stay alive until the fork.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    Result r;
    const pid_t child = ::fork();
    if (child == 0) execTool(program, argv, capture / "out", capture / "err", options);
    int raw = 0;
    if (child < 0 || ::waitpid(child, &raw, 0) != child) {
        ADD_FAILURE() << "cannot run " << program;
        return r;
    }
    // A tool that ends by a signal rather than a normal exit gets -1, as Result documents.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = testing_support::readFile(capture / "out");
    r.err = testing_support::readFile(capture / "err");
    return r;
}

std::map<std::string, std::string> readPackage(const std::filesystem::path& path) {
    const auto members = testing_support::readPackageMembers(path);
    return {members.begin(), members.end()};
}

}  // namespace tool_run
