// Built-in data linked into the test binary, as an object made from a data
// file would provide it: a stored TestDataModel whose payload is
// "binary blob", between "_binary_lw_test_blob_start" and "_end".
asm(R"(
  .pushsection .rodata.lw_test_blob, "a"
  .balign 8
  .globl _binary_lw_test_blob_start
  .globl _binary_lw_test_blob_end
_binary_lw_test_blob_start:
  .long 11
  .ascii "binary blob"
_binary_lw_test_blob_end:
  .popsection
)");
