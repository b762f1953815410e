#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/core/info_model.h"
#include "model/settings/engine_settings.h"
#include "model/test/protocol_type.h"
#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "test_manager/speed/setup/error.h"
#include "web_service/messages/pool_list_messages.h"

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::web_service {
class WebServiceComponent;
}  // namespace korvi::web_service

namespace korvi::speed {

// The server pools the host offers for choice, kept in the engine's information
// record: on request it fetches every pool identifier, then the pools in chunks,
// and tells the host of each change. One refresh at a time. Engine thread only.
class ServerPoolList : public async::AsyncContext {
public:
    // `chunkSize`: identifiers per pool request, at least 1.
    ServerPoolList(async::AsyncContext* parent, web_service::WebServiceComponent& webService, events::EventBus& bus,
                   model::EngineSettings& engine, std::uint16_t chunkSize);
    // Cancels a refresh still running; the list stays as it is.
    ~ServerPoolList() override;
    ServerPoolList(ServerPoolList const&) = delete;
    ServerPoolList& operator=(ServerPoolList const&) = delete;

    // Starts a refresh unless one runs (the request is then dropped); returns at
    // once. With a protocol, the service is asked for the pools that offer it.
    void refresh(std::optional<ProtocolType> protocol = std::nullopt);
    // Ends when the last refresh has ended, rethrowing what escaped it.
    async::Task<void> waitRefresh();
    bool isRefreshing() const { return m_refreshing; }

private:
    async::Task<void> loadPools(std::optional<ProtocolType> protocol);
    async::Task<Result<std::vector<std::uint32_t>>> fetchPoolIds(std::optional<ProtocolType> protocol);
    async::Task<Result<std::vector<model::InfoPoolModel>>> fetchPools(std::optional<ProtocolType> protocol,
                                                                      std::vector<std::uint32_t> ids);
    Result<web_service::GetPoolListRequest> buildPoolListRequest(std::optional<ProtocolType> protocol,
                                                                 bool idsOnly) const;
    void fail(std::string const& text);

    web_service::WebServiceComponent* m_webService;
    events::EventBus* m_bus;
    model::EngineSettings* m_engine;
    std::uint16_t m_chunkSize;
    bool m_refreshing = false;
    async::Task<void> m_refreshTask;
};

}  // namespace korvi::speed
