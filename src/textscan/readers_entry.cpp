// Built into the readers' library only; its functions are hidden there, so these are its own
// and not the loading side's of the same names.
#include "textscan/readers.h"

extern "C" __attribute__((visibility("default"))) const glimbrel::textscan::Readers*
glimbrel_readers() {
    static const glimbrel::textscan::Readers readers{&glimbrel::textscan::recognize,
                                                     &glimbrel::textscan::read_codes};
    return &readers;
}
