// Uploads a few bytes to the server entry given as JSON, says "uploaded" (or the error) and
// returns from main once a line arrives on its standard input: for the tests of what a
// process does at exit with the log-ins it keeps.
//   upload_and_wait ENTRY_JSON
#include "upload/upload_backends.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: upload_and_wait ENTRY_JSON\n", stderr);
        return 2;
    }
    const auto entry = glimbrel::upload::ServerEntry::parse(argv[1]);
    const auto result = glimbrel::upload::upload(entry, std::string(4096, 'x'), "png");
    std::puts(result.success ? "uploaded" : result.error.c_str());
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return result.success ? 0 : 1;
}
