# T-ORVA: `make run` builds and starts the standalone program, `make test` builds
# and runs the tests. Both install what they need first (scripts/setup.sh).
# `make fuzz` and `make sanitize` build instrumented copies in folders of their own.

BUILD_DIR ?= build
FUZZ_BUILD_DIR ?= build-fuzz
SANITIZE_BUILD_DIR ?= build-sanitize
FUZZ_SECONDS ?= 180
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test bench fuzz sanitize clean

setup:
	bash scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	bash scripts/run-standalone.sh $(BUILD_DIR)

test: build
	bash scripts/run-tests.sh $(BUILD_DIR)

bench: build
	$(BUILD_DIR)/bench/torva_bench

fuzz: setup
	bash scripts/setup-fuzz.sh
	JOBS=$(JOBS) bash scripts/run-fuzzers.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

sanitize: setup
	JOBS=$(JOBS) bash scripts/run-sanitized-tests.sh $(SANITIZE_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_BUILD_DIR) $(SANITIZE_BUILD_DIR)
