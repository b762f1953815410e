// The address of the program's own update description, read back from the
// program file by the updater. The section keeps its fixed size so that another
// address can be written into a built file.
[[gnu::used, gnu::section(".upd_info")]] char const kUpdateInformation[1024] = KORVI_UPDATE_INFORMATION;
