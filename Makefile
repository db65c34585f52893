# The two commands a newcomer needs: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
ARGS       ?=
BENCH_FILTER ?= .
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=

CMAKE_GEN = -G Ninja

.PHONY: deps configure build run test test-release test-asan bench bench-latency bench-latency-wayland bench-idle fuzz format clean \
	install uninstall deb

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vantrel $(ARGS)

test-release: build
	cd $(BUILD) && ctest --output-on-failure --timeout 600 -j $(JOBS)

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure --timeout 600 -j $(JOBS)

test: test-release test-asan

bench: build
	./$(BUILD)/bench/vantrel_bench --benchmark_filter='$(BENCH_FILTER)' \
		--benchmark_out=$(BUILD)/bench.json --benchmark_out_format=json

# Expansion latency on the test desktop (keys and clipboard mode, median and p90).
bench-latency: build
	tests/x11/run-under-xvfb.sh /usr/bin/python3 tests/e2e/latency_bench.py \
		$(BUILD)/vantrel tests/x11/tk_entry.py

# The same on a private headless sway, in a native GTK3 entry.
bench-latency-wayland: build
	tests/wayland/run-under-sway.sh /usr/bin/python3 tests/wayland/latency_bench.py \
		$(BUILD)/vantrel $(BUILD)/tests/wayland/wayland_typist tests/wayland/gtk_entry.py

# Idle memory and CPU of `vantrel run` with the 1 MB configuration of the benchmarks.
bench-idle: build
	./$(BUILD)/bench/write_large_config >$(BUILD)/large-config.yaml
	tests/x11/run-under-xvfb.sh /usr/bin/python3 tests/e2e/idle_bench.py \
		$(BUILD)/vantrel $(BUILD)/large-config.yaml

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVANTREL_FUZZ=ON -DVANTREL_SANITIZE=ON -DVANTREL_BENCH=OFF -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Only the executable is installed, so only it is built.
install: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target vantrel -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" scripts/uninstall $(BUILD) "$(PREFIX)"

# A Debian package (build/vantrel_<version>_<arch>.deb) for `apt install ./vantrel_*.deb`.
deb: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target vantrel -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
