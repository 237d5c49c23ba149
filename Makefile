# T-ORVA: `make run` builds and starts the standalone program, `make test` builds
# and runs the tests. Both install what they need first (scripts/setup.sh).

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test bench clean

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

clean:
	rm -rf $(BUILD_DIR)
