#pragma once
// What every program of the project does with its command line: the short program name in
// usage lines, --version from the project's version, messages on stderr, and exit status 2
// for a wrong command line (CLI11's own codes are not what scripts expect).

#include <string>

#include <CLI/CLI.hpp>

#ifndef LP_VERSION
#error "LP_VERSION is set by the build"
#endif

namespace lp {

inline void UseCliConventions(CLI::App& app, const std::string& name) {
    app.name(name);
    app.set_version_flag("--version", name + " " + LP_VERSION);
}

// Exits as the conventions say for a parse error: 0 after --help or --version, 2 otherwise.
inline int CliExitCode(const CLI::App& app, const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 2;
}

// Parses argv; true to go on, false to exit at once with `exitCode`.
inline bool ParseCli(CLI::App& app, int argc, char** argv, int& exitCode) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = CliExitCode(app, e);
        return false;
    }
    exitCode = 0;
    return true;
}

}  // namespace lp
