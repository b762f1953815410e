// Test code is not scanned.
void check() {
    QCOMPARE(text("OnlyInATest"), QString());
}
