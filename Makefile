# Marvessa: build, test and demo.
#   make test   install missing packages, build, run every test headless
#               (a plain build, then a clang build with AddressSanitizer,
#               UndefinedBehaviorSanitizer and the fuzz targets)
#   make bench  build and run the benchmarks
#   make demo   build and run the voting terminal's demonstration build
#               (castwell-demo) on a sample election with a simulated card
#               reader (offscreen with a script when there is no display;
#               screens saved in build/artifacts/demo)

SHELL := /bin/bash
JOBS  := $(shell nproc)
BUILD := build
SANITIZE_BUILD := $(BUILD)/sanitize
FUZZ_SECONDS ?= 60

# Debian packages the build, the tests and the fixtures need.
PACKAGES := g++ clang libclang-rt-14-dev cmake ninja-build pkg-config \
	qt6-base-dev libgl-dev libsqlite3-dev sqlite3 zlib1g-dev libasound2-dev libssl-dev \
	fonts-liberation fonts-dejavu-core libfontconfig-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev \
	poppler-utils gzip python3 xauth espeak-ng \
	xvfb libxtst-dev qt6-qpa-plugins openbox

SUDO := $(if $(filter 0,$(shell id -u)),,sudo)

.PHONY: deps build sanitize-build test unit-tests sanitize-tests fuzz bench demo clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVESSA_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DMARVESSA_SANITIZE=ON -DMARVESSA_FUZZ=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# Tests run headless, each run with a fresh runtime folder and settings root.
define run_ctest
	@runtime=$$(mktemp -d); registry=$$(mktemp -d); \
	QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$$runtime MARVESSA_REGISTRY=$$registry \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(1) --output-on-failure -j $(JOBS) --timeout 600; \
	status=$$?; rm -rf $$runtime $$registry; exit $$status
endef

# The fuzz seeds are made afresh by each run, so no stale folder is left to fuzz.
unit-tests: build
	rm -rf $(BUILD)/artifacts/fuzz-seeds
	tests/fonts/fetch-other-machine-fonts.sh $(BUILD)/other-machine-fonts || echo "Other fonts not fetched: their test is skipped."
	$(call run_ctest,$(BUILD))

sanitize-tests: sanitize-build
	$(call run_ctest,$(SANITIZE_BUILD))

fuzz: sanitize-build unit-tests
	tests/fuzz/run-fuzzers.sh $(SANITIZE_BUILD) $(BUILD)/artifacts/fuzz-seeds $(FUZZ_SECONDS)

test: unit-tests sanitize-tests fuzz

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

# The demonstration build of the terminal, build/tools/demo/castwell-demo.
demo: build
	tools/demo/castwell-demo.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# The check-in station on a simulated reader: a fresh settings root and
# folders, the closed-primary sample on a plain-folder medium, and a reader
# simulator on a pseudo-terminal. Type into this terminal to change cards:
# `insert 4 admin` (log in with PIN 1234), `insert 4 blank` (a voter's card),
# `remove`.
.PHONY: demo-checkin
demo-checkin: build
	@set -e; demo=$$(mktemp -d); trap 'rm -rf "$$demo"' EXIT; \
	mkdir -p "$$demo/registry" "$$demo/system" "$$demo/media" "$$demo/disk"; \
	cp $(BUILD)/system/checkin/election.mdb $(BUILD)/system/checkin/layout.sty \
	   $(BUILD)/system/checkin/Tessaly.MDW "$$demo/system/"; \
	$(BUILD)/tools/electiongen/electiongen --version 5 --output "$$demo/media/election.dld" \
	   tools/elections/closed-primary.json; \
	mkfifo "$$demo/cards"; \
	( cat "$$demo/cards" & cat ) | $(BUILD)/tools/readersim/marvessa_readersim hex-motor > "$$demo/port" & \
	sim=$$!; \
	exec 3> "$$demo/cards"; \
	for i in $$(seq 50); do [ -s "$$demo/port" ] && break; sleep 0.1; done; \
	port=$$(head -n1 "$$demo/port"); \
	echo "insert 4 admin" >&3; \
	printf '%s\n' \
	  '{"Software": {}, "Software\\Quorvane": {},' \
	  ' "Software\\Quorvane\\Marvessa": {' \
	  "  \"DefDir\": {\"type\": \"REG_SZ\", \"data\": \"$$demo/media\"}," \
	  "  \"MainDir\": {\"type\": \"REG_SZ\", \"data\": \"$$demo/disk\"}," \
	  "  \"SysDir\": {\"type\": \"REG_SZ\", \"data\": \"$$demo/system\"}," \
	  "  \"COM1\": {\"type\": \"REG_SZ\", \"data\": \"$$port\"}," \
	  "  \"PrinterComPort\": {\"type\": \"REG_SZ\", \"data\": \"$$demo/printer.txt\"}," \
	  '  "CardComPort": {"type": "REG_SZ", "data": "COM1"},' \
	  '  "PrintReverse": {"type": "REG_DWORD", "data": 1},' \
	  '  "MediaIsPlainFolder": {"type": "REG_DWORD", "data": 1},' \
	  '  "ReaderTimePercent": {"type": "REG_DWORD", "data": 20}},' \
	  ' "Software\\Quorvane\\Marvessa\\Vurododazu Rollwright": {' \
	  '  "Allow Challenge": {"type": "REG_DWORD", "data": 1},' \
	  '  "Check History": {"type": "REG_DWORD", "data": 1}}}' > "$$demo/registry/HKEY_LOCAL_MACHINE.json"; \
	chmod 600 "$$demo/registry/HKEY_LOCAL_MACHINE.json"; \
	echo "Reader on $$port. Log in with PIN 1234; then type 'remove' and 'insert 4 blank' here for each voter's card."; \
	MARVESSA_REGISTRY="$$demo/registry" $(BUILD)/checkin/rollwright || true; \
	exec 3>&-; kill $$sim 2>/dev/null || true
