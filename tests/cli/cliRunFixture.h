#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/model/tempFolder.h"

extern char** environ;

namespace kestrix {

// The program speaks English to every test, whatever language the developer's session
// speaks; a test of another language names the environment of its runs itself.
[[maybe_unused]] inline const bool kCliSpeaksEnglish =
    setenv("LC_ALL", "C.UTF-8", 1) == 0 && unsetenv("LANGUAGE") == 0;

struct TCliRun
{
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the built kestrix-cli with standard input from inputPath and standard output and error
// to files of folder, not a terminal, in environment (null-terminated "NAME=value" entries).
inline TCliRun RunCliIn(const TTempFolder& folder, std::vector<std::string> arguments,
                        char* const* environment = environ,
                        const std::string& inputPath = "/dev/null")
{
    arguments.insert(arguments.begin(), KESTRIX_CLI);
    std::vector<char*> argv;
    for (std::string& word : arguments) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string outPath = folder.File("out");
    const std::string errPath = folder.File("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    TCliRun run;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.Status = WEXITSTATUS(status);
    }
    run.Out = ReadWholeFile(outPath);
    run.Err = ReadWholeFile(errPath);
    return run;
}

}  // namespace kestrix
