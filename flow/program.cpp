// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "flow/program.h"

namespace kv {

int runProgram(Console& /*con*/, const ProgramOptions& /*opts*/) { return 0; }

}  // namespace kv
