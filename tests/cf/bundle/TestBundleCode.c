/* The executable of the bundles that the bundle tests build. */

__attribute__((visibility("default"))) int CFTestBundleAnswer(void) {
    return 42;
}

__attribute__((visibility("default"))) const int CFTestBundleNumber = 7;
