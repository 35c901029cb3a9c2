// Saves one of the program's files over and over until it is killed, for the durability
// tests: save_loop history|account|settings. Each save holds a counter that grows, so a
// reader can tell that what it read was whole.
#include "account/account_cache.h"
#include "core/settings.h"
#include "upload/upload_history.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

using namespace glimbrel;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string kind = argc > 1 ? argv[1] : "";
    settings::Record record = settings::load_settings();
    for (long i = 0;; ++i) {
        const std::string padding(static_cast<std::size_t>(i % 5000), 'p');
        if (kind == "history") {
            upload::save_upload_entry("https://x.test/" + std::to_string(i) + "/" + padding);
        } else if (kind == "account") {
            account::save_account({{"email", "a@b.c"}, {"n", i}, {"padding", padding}});
        } else if (kind == "settings") {
            record["save_count"] = i;
            record["padding"] = padding;
            settings::save_settings(record);
        } else {
            std::fputs("usage: save_loop history|account|settings\n", stderr);
            return 2;
        }
        if (i == 0) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}
