#include "platform/process_signals.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

#include <tlhelp32.h>

#include <csignal>
#include <cstdio>
#include <cstring>

// The report is written with WriteFile only, into fixed buffers, since the heap may be what
// the fault broke.
namespace glimbrel::platform {
namespace {

constexpr int MAX_FRAMES = 64;

HANDLE log_file = INVALID_HANDLE_VALUE;
LONG reporting = 0;

void emit(const char* text) {
    const auto size = static_cast<DWORD>(std::strlen(text));
    DWORD written = 0;
    if (HANDLE err = GetStdHandle(STD_ERROR_HANDLE); err && err != INVALID_HANDLE_VALUE)
        WriteFile(err, text, size, &written, nullptr);
    if (log_file != INVALID_HANDLE_VALUE)
        WriteFile(log_file, text, size, &written, nullptr);
}

const char* exception_name(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return "division by zero";
    default:
        return "fatal exception";
    }
}

void emit_thread_header(DWORD thread_id, HANDLE thread, const char* note) {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    static const auto get_description = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    char name[128] = "?";
    PWSTR description = nullptr;
    if (get_description && SUCCEEDED(get_description(thread, &description)) && description) {
        if (*description)
            WideCharToMultiByte(CP_UTF8, 0, description, -1, name, sizeof name - 1, nullptr,
                                nullptr);
        LocalFree(description);
    }
    char line[256];
    std::snprintf(line, sizeof line, "Thread %lu (%s)%s:\n", thread_id, name, note);
    emit(line);
}

struct Stack {
    DWORD64 frames[MAX_FRAMES];
    int count = 0;
};

// Not on the stack, which may be what overflowed.
Stack frames;

// Walks the stack with the unwind tables every x64 module carries. Only the addresses: the
// modules are looked up later, when no thread is held that could own the loader's lock.
Stack walk(CONTEXT context) {
    Stack stack;
    while (stack.count < MAX_FRAMES && context.Rip) {
        const DWORD64 address = context.Rip;
        stack.frames[stack.count++] = address;
        DWORD64 image_base = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(address, &image_base, nullptr);
        if (!function) {
            // A leaf function: the return address is on top of the stack.
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += 8;
            continue;
        }
        void* handler_data = nullptr;
        DWORD64 frame_pointer = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, address, function, &context, &handler_data,
                         &frame_pointer, nullptr);
    }
    return stack;
}

// "  #3 module.exe+0x1a2b" per frame: the offset resolves with the module's symbols.
void emit_stack(const Stack& stack) {
    for (int frame = 0; frame < stack.count; ++frame) {
        const DWORD64 address = stack.frames[frame];
        HMODULE module = nullptr;
        char path[MAX_PATH] = "?";
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(address), &module);
        if (module)
            GetModuleFileNameA(module, path, sizeof path);
        const char* file = std::strrchr(path, '\\');
        char line[MAX_PATH + 64];
        std::snprintf(line, sizeof line, "  #%d %s+0x%llx\n", frame, file ? file + 1 : path,
                      static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(module)));
        emit(line);
    }
    emit("\n");
}

void emit_other_threads() {
    const DWORD self = GetCurrentThreadId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == self)
            continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT |
                                       THREAD_QUERY_LIMITED_INFORMATION,
                                   FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        emit_thread_header(entry.th32ThreadID, thread, "");
        CONTEXT context{};
        context.ContextFlags = CONTEXT_FULL;
        bool walked = false;
        if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
            if ((walked = GetThreadContext(thread, &context)))
                frames = walk(context);
            ResumeThread(thread);
        }
        if (walked)
            emit_stack(frames);
        else
            emit("  (no stack)\n\n");
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
}

void report(const CONTEXT& context, const char* what, unsigned long code) {
    char line[128];
    std::snprintf(line, sizeof line, "Fatal error: %s (0x%08lX); stacks of all threads follow\n\n",
                  what, code);
    emit(line);
    emit_thread_header(GetCurrentThreadId(), GetCurrentThread(), " crashed");
    frames = walk(context);
    emit_stack(frames);
    emit_other_threads();
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* pointers) {
    // A second fault, in another thread or while writing the report, ends the process as is.
    if (InterlockedExchange(&reporting, 1) == 0)
        report(*pointers->ContextRecord, exception_name(pointers->ExceptionRecord->ExceptionCode),
               pointers->ExceptionRecord->ExceptionCode);
    // Ends the process with the exception's code, without the system's crash dialog.
    return EXCEPTION_EXECUTE_HANDLER;
}

// abort() raises SIGABRT in the C runtime and exits without an exception.
void on_abort(int) {
    if (InterlockedExchange(&reporting, 1) == 0) {
        CONTEXT context{};
        RtlCaptureContext(&context);
        report(context, "abort", 3);
    }
}

// Ctrl+C and Ctrl+Break are answered as handled; closing the console, logging off and
// shutting down take their usual course.
BOOL WINAPI on_console_control(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// Standard error may already be the log file, when the process started without one.
bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    return a != INVALID_HANDLE_VALUE && b && b != INVALID_HANDLE_VALUE &&
           GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

} // namespace

void install_crash_handler(const std::string& log_path) {
    log_file = CreateFileW(win32::widen(log_path).c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (same_file(log_file, GetStdHandle(STD_ERROR_HANDLE))) {
        CloseHandle(log_file);
        log_file = INVALID_HANDLE_VALUE;
    }
    give_thread_crash_stack();
    SetUnhandledExceptionFilter(on_unhandled_exception);
    std::signal(SIGABRT, on_abort);
}

void give_thread_crash_stack() {
    // Room for the filter to run after the stack of this thread overflowed.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
}

void ignore_interrupt() {
    std::signal(SIGINT, SIG_IGN);
    SetConsoleCtrlHandler(on_console_control, TRUE);
}

void end_with_parent() {}

} // namespace glimbrel::platform
