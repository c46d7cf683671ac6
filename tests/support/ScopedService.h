#pragma once

namespace vorlinde::test {

// Installs a replacement for one process-wide platform service for the life
// of the object and puts the previous one back afterwards.
template <class Service, Service* (*Install)(Service*)>
class ScopedService {
public:
    explicit ScopedService(Service& replacement) : previous(Install(&replacement)) {}
    ~ScopedService() { Install(previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* previous;
};

} // namespace vorlinde::test
