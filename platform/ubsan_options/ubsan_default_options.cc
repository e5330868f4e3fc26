// Makes an undefined-behaviour report fail the program that meets it.
//
// By default the sanitizer prints the report and carries on, so a test that
// meets undefined behaviour still passes and the report is lost in its log.
// This file, linked into the test, fuzz and tool binaries of builds with
// -fsanitize=undefined only, gives the sanitizer the defaults of an address
// report instead: stop, with the stack. UBSAN_OPTIONS still overrides them.
extern "C" __attribute__((visibility("default"), used)) const char*
__ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
