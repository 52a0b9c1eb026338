#pragma once
// Per-engine holder of one outside service: the desktop stand-in, made on
// first use by the host's makeSandbox (usually from its settings section),
// unless a test installs another first. Engine::service<Host>() owns it.
#include <memory>

namespace engine {
class Engine;
}

template <class S>
class ServiceHost {
public:
    explicit ServiceHost(engine::Engine& e) : engine_(e) {}
    virtual ~ServiceHost() = default;
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    S& service() {
        if (!service_) service_ = makeSandbox(engine_);
        return *service_;
    }
    // Replaces the service; install before anything subscribes to it.
    S& install(std::unique_ptr<S> s) {
        service_ = std::move(s);
        return *service_;
    }
    template <class T>
    T& install() {
        return static_cast<T&>(install(std::unique_ptr<S>(std::make_unique<T>())));
    }

protected:
    virtual std::unique_ptr<S> makeSandbox(engine::Engine& e) = 0;

private:
    engine::Engine& engine_;
    std::unique_ptr<S> service_;
};
