#include "database/queued_result_text.h"

#include "web_service/messages/json_members.h"

namespace korvi::database {

std::expected<std::string, std::string> saveResultRequestText(web_service::SaveResultRequest const& request) {
    return web_service::writeMessage(request);
}

std::expected<web_service::SaveResultRequest, std::string> parseSaveResultRequest(std::string_view text) {
    return web_service::readMessage<web_service::SaveResultRequest>(text);
}

}  // namespace korvi::database
