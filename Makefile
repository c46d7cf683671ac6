# Thin front end over CMake. `make run` builds and renders the sample view,
# `make test` builds and runs the test suite.
BUILD ?= build
SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=
CMAKE_FLAGS ?=
# Warnings fail the builds made here (make test and CI); WERROR=OFF to relax.
WERROR ?= ON

.PHONY: all deps configure build run test sanitize-test bench fuzz install package install-check clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLINDE_WERROR=$(WERROR) $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run-sample.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize-test: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLINDE_SANITIZE=ON -DVORLINDE_BENCH=OFF -DVORLINDE_WERROR=$(WERROR)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/vorlinde-bench

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVORLINDE_SANITIZE=ON -DVORLINDE_FUZZ=ON -DVORLINDE_BENCH=OFF -DVORLINDE_TESTS=OFF -DVORLINDE_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash scripts/run-fuzzers.sh $(FUZZ_BUILD)

# `make install PREFIX=/usr DESTDIR=/tmp/stage` stages an installation.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)
	@if [ -z "$(DESTDIR)" ] && command -v update-mime-database >/dev/null 2>&1; then \
	  update-mime-database $(PREFIX)/share/mime >/dev/null 2>&1 || true; fi

# A Debian package in $(BUILD)/ (installs under /usr).
package: build
	cd $(BUILD) && cpack -G DEB

# Installs into a staging folder and checks the installed programs and files.
install-check: build
	bash scripts/check-install.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
