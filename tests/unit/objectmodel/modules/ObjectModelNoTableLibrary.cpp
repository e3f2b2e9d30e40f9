// A library for the loader tests that builds no module object, so it has no registration table.

extern "C" __attribute__((visibility("default"))) int ObjectModelNoTableLibraryAnswer() {
  return 42;
}
