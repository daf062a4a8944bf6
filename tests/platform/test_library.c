/* A shared library with one visible export, loaded by the platform tests. */
__attribute__((visibility("default"))) int Zavik_Answer(int x) { return x * 2 + 1; }
