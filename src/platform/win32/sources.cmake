# The Windows backend and OS services, for the platform module on Windows and for the
# cross-built tests (tests/win32), which build it without the toolkit.
set(PLATFORM_WIN32_SOURCES
  win32/compositor_win32.cpp win32/data_protection_dpapi.cpp win32/heap_win32.cpp
  win32/hotkeys_win32.cpp win32/login_start_win32.cpp win32/native_window_win32.cpp
  win32/open_file_win32.cpp
  win32/private_socket_win32.cpp
  win32/process_launch_win32.cpp win32/process_signals_win32.cpp win32/running_mark_win32.cpp
  win32/screen_grab_gdi.cpp
  win32/shell_win32.cpp win32/sockets_win32.cpp win32/std_streams_win32.cpp win32/system_info_win32.cpp
  win32/text_win32.cpp win32/thread_name_win32.cpp win32/win32_backend.cpp
  win32/win32_backend.h win32/win32_parts.h win32/windows_details_win32.cpp)
set(PLATFORM_WIN32_LIBS user32 gdi32 advapi32 crypt32 shell32 ws2_32)
