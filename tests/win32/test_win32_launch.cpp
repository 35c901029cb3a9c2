#include "check.h"
int wmain() {
    return check::run({});
}
