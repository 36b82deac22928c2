/*
 * Blocks the stop signals, then takes them synchronously with sigwait; blocking has to come first,
 * or a signal would end the process by its default action.
 */
#include "peers/common/run_until_signal.h"

#include <csignal>
#include <pthread.h>

namespace peers {
namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void blockStopSignals() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int waitForStopSignal() {
    const sigset_t set = stopSignals();
    int sig = 0;
    sigwait(&set, &sig);
    return sig;
}

} // namespace peers
