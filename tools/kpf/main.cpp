// kpf: lists, extracts, packs and verifies package files (the command line; the commands are
// in kpf_commands.cpp).

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "tools/kpf/kpf_commands.h"

int main(int argc, char** argv) {
    const kzt::DebugLog log;  // the reader's reasons go to debug.log while kpf runs
    CLI::App app{
        "kpf: lists, extracts, packs and verifies KZT package files (.kpf, .map).\n"
        "Packages are read with the game's own reader, which reports its reasons in\n"
        "debug.log in the working directory; kpf shows them on standard error.",
        "kpf"};
    // Exactly one subcommand must be named; CLI11 rejects a command line without one, so the
    // dispatch at the end can count on one of the four having been parsed.
    app.require_subcommand(1);

    // These variables are shared by the subcommands. Only one subcommand parses per run, so
    // `package`, for example, is filled by whichever of list, extract or verify was given.
    std::string package;
    std::string output;
    std::vector<std::string> files;
    std::vector<std::string> members;
    // Defaults to "." so extract writes into the working directory when -C is absent.
    std::string directory = ".";

    CLI::App* pack = app.add_subcommand(
        "pack", "Pack FILES into the package OUT; each member is named after its file.");
    pack->add_option("OUT", output, "the package to write (replaced if it exists)")->required();
    pack->add_option("FILES", files, "the files to pack, in member order")->required();

    CLI::App* list =
        app.add_subcommand("list", "List the members of PKG: name, size and data offset.");
    list->add_option("PKG", package, "the package")->required();

    CLI::App* extract = app.add_subcommand(
        "extract",
        "Extract members of PKG (all of them when none is named) into files.\n"
        "Names are looked up ignoring A-Z case; files get the names the game sees\n"
        "(A-Z in lower case).");
    extract->add_option("PKG", package, "the package")->required();
    // Not required: an empty list makes kpf::extract write every member.
    extract->add_option("MEMBER", members, "members to extract");
    extract->add_option("-C,--directory", directory,
                        "directory to write into (created if missing; default: .)");

    CLI::App* verify = app.add_subcommand(
        "verify",
        "Check PKG's header, index and length as the game does and read every member;\n"
        "exits with status 1 and the reader's reason when the package is refused.");
    verify->add_option("PKG", package, "the package")->required();

    // On a parse error or --help this macro returns from main with CLI11's exit code, so no
    // command runs.
    CLI11_PARSE(app, argc, argv);

    // A subcommand tests true when it appeared on the command line. Since exactly one did,
    // reaching the last line means verify was the one given.
    if (*pack) return kpf::pack(output, files);
    if (*list) return kpf::list(package);
    if (*extract) return kpf::extract(package, members, directory);
    return kpf::verify(package);
}
