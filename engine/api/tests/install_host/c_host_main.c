/* Runs the C host when given a storage folder; without one it only checks that
 * the installed library loads and answers. */
#include <stdio.h>

#include "api/korvi.h"
#include "api/tests/c_host.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        struct c_host_run run = {.storage_path = argv[1]};
        if (c_host_run(&run))
            return 0;
        fprintf(stderr, "%s\n", run.failure);
        return 1;
    }
    void* engine = korvi_engine_instance();
    void* loop = korvi_event_loop_delegate_new();
    /* No callbacks set: refused, nothing started. */
    int const refused = !korvi_engine_start(engine, "1.0.0", "1.0", loop);
    korvi_event_loop_delegate_free(loop);
    return refused ? 0 : 1;
}
