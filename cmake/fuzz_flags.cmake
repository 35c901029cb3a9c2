# Every module of the fuzz build carries libFuzzer's coverage hooks, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang's, which checks float-to-integer overflow too). Any
# finding stops the run.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz build needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
                    -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
