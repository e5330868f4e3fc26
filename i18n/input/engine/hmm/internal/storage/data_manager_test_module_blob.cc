// Built-in data of a library: the same symbols as the test binary's blob,
// with the payload "module blob", so that a test sees which image was read.
asm(R"(
  .pushsection .rodata.lw_test_blob, "a"
  .balign 8
  .globl _binary_lw_test_blob_start
  .globl _binary_lw_test_blob_end
_binary_lw_test_blob_start:
  .long 11
  .ascii "module blob"
_binary_lw_test_blob_end:
  .popsection
)");
