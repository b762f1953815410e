#include "process/network_change_refresh.h"

#include <exception>
#include <utility>

namespace korvi::process {

void onNetworkChanged(web_service::WebServiceComponent& webService, detection::NetworkInformation& netInfo,
                      AwaitableContext& networkInformationWait, TaskScope& background,
                      detection::DefaultRouteFamilies families, bool const* ending) {
    webService.refreshIpFamilies(families.allInterfaces);
    netInfo.update(families.defaultInterface);
    // Not awaited: the wait ends on its own with the update it joined, or with the scope.
    background.spawn(awaitNetworkInformation(netInfo.result(), &networkInformationWait, ending));
}

Task<void> awaitNetworkInformation(Task<ResumeReason> result, AwaitableContext* networkInformationWait,
                                   bool const* ending) {
    try {
        co_await result;
    } catch (std::exception const&) {
        co_return;
    }
    if (!*ending)
        networkInformationWait->resume(ResumeReason::Finished);
}

}  // namespace korvi::process
