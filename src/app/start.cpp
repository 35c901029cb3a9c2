/*
 * Takes the process from its command line to its exit. A manifest child and a command line that is
 * settled at once return early; otherwise the process is prepared first, and the application, the
 * controller and the command server then live in one inner scope around the event loop. Once that
 * scope has closed, the pending capture writes are waited for and the process ends without running
 * static destructors.
 */
#include "app/start.h"

#include "account/account_cache.h"
#include "app/account_sync.h"
#include "app/command_server.h"
#include "app/command_start.h"
#include "app/fonts.h"
#include "app/glimbrel.h"
#include "app/guarded_application.h"
#include "core/atomic_file.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/worker_thread.h"
#include "editor/tooltip_style.h"
#include "onboarding/start_splash.h"
#include "platform/clipboard_formats.h"
#include "platform/current_backend.h"
#include "platform/data_protection.h"
#include "platform/heap.h"
#include "platform/process_signals.h"
#include "platform/running_mark.h"
#include "platform/std_streams.h"
#include "platform/thread_name.h"
#include "recent/capture_store.h"
#include "update/update_checker.h"
#include "upload/upload_history.h"
#include "widgets/app_icon.h"
#include "widgets/program_look.h"
#include "widgets/running_controller.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace glimbrel::app {
namespace {

std::filesystem::path log_path() {
    try {
        return settings::user_dir() / log::LOG_FILE_NAME;
    } catch (const std::exception& e) {
        // Written to standard error directly, as the log is not configured yet; the empty path
        // returned below tells prepare_process to skip every step that needs the folder.
        std::fprintf(stderr, "Glimbrel: no per-user folder, logging to standard error: %s\n",
                     e.what());
        return {};
    }
}

} // namespace

std::filesystem::path prepare_process() {
    const std::filesystem::path path = log_path();
    if (!path.empty())
        platform::redirect_missing_std_streams(path.string());
    // Installed even without a folder; the path is then an empty string.
    platform::install_crash_handler(path.string());
    platform::ignore_interrupt();
    settings::set_local_seal(platform::protect_for_user, platform::unprotect_for_user);
    set_worker_thread_setup([](const std::string& name) {
        platform::name_current_thread(name);
        platform::give_thread_crash_stack();
    });
    if (!path.empty()) {
        try {
            log::log_to_file(path);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Glimbrel: cannot write %s, logging to standard error: %s\n",
                         path.string().c_str(), e.what());
        }
        // The log lies directly in the per-user folder, so its parent is where these files are
        // kept. This runs even when the log file could not be opened.
        core::remove_stale_temporaries(path.parent_path(), {"settings.json", upload::HISTORY_FILE,
                                                            account::ACCOUNT_CACHE_FILE});
    }
    // Still the full path when opening the log failed; only a missing folder makes it empty.
    return path;
}

int run(int argc, char** argv) {
    // Tested before anything else, so that this child process neither opens the log nor creates an
    // application object.
    if (argc == 2 && std::strcmp(argv[1], update::MANIFEST_CHILD_ARGUMENT) == 0) {
        platform::end_with_parent();
        return update::print_release_manifest();
    }
    const StartDecision start = settle_command_line(argc, argv);
    if (start.exit_code)
        return *start.exit_code;
    prepare_process();
    platform::mark_program_running();
    platform::tune_heap();
    // Declared outside the scope because it is needed after the application and the controller are
    // destroyed.
    int code = 0;
    {
        GuardedApplication app(argc, argv);
        // The program lives in the tray: closing the last editor or pin must not end it.
        app.setQuitOnLastWindowClosed(false);
        app.setApplicationName("Glimbrel");
        app.setDesktopFileName("com.example.glimbrel");
        install_font_substitutes();
        widgets::use_program_look(app);
        app.setWindowIcon(widgets::get_app_icon());
        app.setStyleSheet(editor::TOOLTIP_STYLE);
        platform::offer_system_clipboard_formats();
        update::fetch_background_checks_in(QCoreApplication::applicationFilePath().toStdString());
        const auto& platform_choice = platform::current_backend();
        log::get("glimbrel")
            ->log(platform_choice.warning ? spdlog::level::warn : spdlog::level::info,
                  platform_choice.note);

        // The order of declaration matters: destruction runs backwards, so the command server goes
        // before the controller it refers to, and the controller before the application.
        Glimbrel controller(&app);
        app.setProperty(widgets::CONTROLLER_PROPERTY, QVariant::fromValue<QObject*>(&controller));
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller, &Glimbrel::cleanup);
        CommandServer commands(controller);
        commands.listen();
        // The zero timer fires only once exec() runs the event loop, so the command finds the
        // start-up below finished. The references it captures outlive the loop.
        if (start.command.action != Action::start)
            QTimer::singleShot(0, &commands, [&] { commands.perform(start.command); });

        onboarding::schedule_splash(app, [&controller](onboarding::WelcomeSplash* splash) {
            controller.watch_splash(splash);
        });
        start_account_sync();
        code = app.exec();
    }
    // The editors kept their state as the program quit (or as the application destroyed
    // them); it must reach the disk.
    if (!recent::wait_for_writes())
        log::get("glimbrel")->warn("Recent captures were still being written at exit");
    // Worker threads are detached and may still wait for the network; they are not waited
    // for, and the process's static objects must not be torn down under them.
    std::fflush(nullptr);
    // _Exit does not flush the C streams itself, hence the fflush before it.
    std::_Exit(code);
}

} // namespace glimbrel::app
