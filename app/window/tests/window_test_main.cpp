#include "program_test.h"
#include "side_menu_test.h"
#include "tests/run_test_objects.h"
#include "window/application.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    ProgramTest program;
    SideMenuTest sideMenu;
    return runTestObjects(argc, argv, {&program, &sideMenu});
}
