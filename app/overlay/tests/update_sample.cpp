// The program file the self-update tests replace; it only has to exist and carry
// the update section.
int main() {
    return 0;
}
