-- Session steps of tests/daw/ardour/ardour-render, run by Ardour 7's Lua
-- session tool:  ardour7-lua render-session.lua MODE STATUS SESSION_DIR NAME ...
--
--   prepare STATUS DIR NAME RATE SAMPLES MANIFEST
--       Creates the session (Dummy backend, RATE), adds a stereo track and
--       records a silent take of at least SAMPLES samples. Writes MANIFEST:
--       "length N" and "source C FILE" for each channel C of the take.
--   render STATUS DIR NAME CONFIG
--       Switches the take's fades off, monitors from disk, inserts the
--       plug-in first on the track, applies CONFIG and saves. CONFIG lines:
--         range SAMPLES            session range [0, SAMPLES)
--         plugin PATH              the VST 2 plug-in file to insert; "-" for none
--         lv2 URI                  the LV2 plug-in to insert, by its URI
--         set IDX VALUE            VST 2 parameter IDX (0-based) to VALUE (0..1)
--         port PORT VALUE          the LV2 control port of index PORT to VALUE
--         auto IDX SAMPLE VALUE    automation point; the parameter plays it
--         preset LABEL             LV2: load the plug-in's preset of that label (before the ports)
--         disable                  LV2: PluginInsert:enable(false) (the lv2:enabled port to 0; a
--                                  plug-in without that port is deactivated by Ardour instead)
--   report STATUS DIR NAME OUT
--       Loads the saved session and writes to OUT what Ardour shows of the
--       track's first plug-in: "latency N", then per input control
--       "control PORT VALUE TOGGLED ENUMERATION INTEGER LABEL", then
--       "preset URI LABEL" per preset Ardour lists for it, "last-preset URI LABEL"
--       and "state ACTIVE ENABLED" (true/false each).
--
-- The shell script reads STATUS: "stage WHAT" lines while working, then
-- "ok" or "fail CODE MESSAGE" (CODE 2: the plug-in, 1: anything else).

local mode, status_path, dir, name = arg[1], arg[2], arg[3], arg[4]

local status = assert(io.open(status_path, "w"))
local t0 = ARDOUR.LuaAPI.monotonic_time()
local function note(line)
	status:write(line, "\n")
	status:flush()
	print(string.format("[render-session %.3f s] %s", (ARDOUR.LuaAPI.monotonic_time() - t0) / 1e6, line))
end

local session = nil
local failed = false
local function fail(code, message)
	if not failed then note(string.format("fail %d %s", code, message)) end
	failed = true
	error(message, 0)
end

local function start_engine(rate)
	local backend = AudioEngine:set_backend("None (Dummy)", "", "")
	if not backend or backend:isnil() then fail(1, "Ardour has no \"None (Dummy)\" audio backend") end
	-- Faster than real time: the silent take records in a fraction of its length.
	backend:set_driver("10x Speed")
	backend:set_device_name("Silence")
	if rate then backend:set_sample_rate(rate) end
	if AudioEngine:start(false) ~= 0 then
		fail(1, "the Dummy audio engine did not start: " .. tostring(AudioEngine:get_last_backend_error()))
	end
end

local function wait_until(predicate, seconds)
	local steps = math.ceil(seconds * 20)
	for _ = 1, steps do
		if predicate() then return true end
		ARDOUR.LuaAPI.usleep(50000)
	end
	return predicate()
end

local function the_track()
	local route = session:route_by_name("Take")
	if not route or route:isnil() then fail(1, "the session has no track named Take") end
	return route:to_track()
end

local function the_region(track)
	local region = nil
	local count = 0
	for r in track:playlist():region_list():iter() do
		region = r
		count = count + 1
	end
	if count ~= 1 then fail(1, string.format("the track holds %d regions, not 1", count)) end
	return region
end

local function prepare(rate, samples, manifest_path)
	start_engine(rate)
	note("stage create")
	session = create_session(dir, name, rate)
	if not session then fail(1, "Ardour could not create a session in " .. dir) end
	if session:nominal_sample_rate() ~= rate then
		fail(1, string.format("the session runs at %d Hz, not %d Hz", session:nominal_sample_rate(), rate))
	end
	local tracks = session:new_audio_track(2, 2, nil, 1, "Take", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	if tracks:size() ~= 1 then fail(1, "Ardour could not add an audio track") end
	local track = tracks:front()

	note("stage record")
	track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
	session:maybe_enable_record(false)
	session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	if not wait_until(function() return session:actively_recording() end, 20) then
		fail(1, "Ardour did not start recording")
	end
	-- The Dummy backend runs about ten times faster than real time.
	if not wait_until(function() return session:transport_sample() >= samples end, 20 + samples / rate) then
		fail(1, "recording the silent take timed out")
	end
	session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	if not wait_until(function() return session:transport_stopped() end, 20) then
		fail(1, "the transport did not stop")
	end
	track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
	session:disable_record(false, false)
	-- The take becomes a region once the butler has closed its files: wait
	-- for one region holding the whole take (a loaded machine takes longer).
	local function region_count()
		local count = 0
		for _ in track:playlist():region_list():iter() do count = count + 1 end
		return count
	end
	if not wait_until(function()
		if region_count() ~= 1 then return false end
		return the_region(track):length():samples() >= samples
	end, 60) then
		fail(1, string.format("the take did not become one region of %d samples within 60 s (%d regions)",
			samples, region_count()))
	end

	local region = the_region(track)
	if region:position():samples() ~= 0 or region:start():samples() ~= 0 then
		fail(1, "the take does not start at 0")
	end
	if region:length():samples() < samples then
		fail(1, string.format("the take holds %d samples, fewer than %d", region:length():samples(), samples))
	end
	if region:to_audioregion():n_channels() ~= 2 then fail(1, "the take does not have 2 channels") end
	local manifest = assert(io.open(manifest_path, "w"))
	manifest:write(string.format("length %d\n", region:length():samples()))
	for c = 0, 1 do manifest:write(string.format("source %d %s\n", c, region:source(c):name())) end
	manifest:close()

	note("stage save")
	session:save_state("", false, false, false, false, false)
	close_session()
	session = nil
	note("ok")
end

local function read_config(path)
	local cfg = { sets = {}, ports = {}, autos = {}, autos_order = {} }
	for line in io.lines(path) do
		local w = {}
		for word in line:gmatch("%S+") do w[#w + 1] = word end
		if w[1] == "range" then
			cfg.range = tonumber(w[2])
		elseif w[1] == "plugin" then
			cfg.plugin = line:match("^plugin (.*)$")
		elseif w[1] == "lv2" then
			cfg.lv2 = w[2]
		elseif w[1] == "preset" then
			cfg.preset = line:match("^preset (.*)$")
		elseif w[1] == "disable" then
			cfg.disable = true
		elseif w[1] == "port" then
			cfg.ports[#cfg.ports + 1] = { port = tonumber(w[2]), value = tonumber(w[3]) }
		elseif w[1] == "set" then
			cfg.sets[#cfg.sets + 1] = { idx = tonumber(w[2]), value = tonumber(w[3]) }
		elseif w[1] == "auto" then
			local idx = tonumber(w[2])
			if not cfg.autos[idx] then
				cfg.autos[idx] = {}
				cfg.autos_order[#cfg.autos_order + 1] = idx
			end
			table.insert(cfg.autos[idx], { at = tonumber(w[3]), value = tonumber(w[4]) })
		elseif #w > 0 then
			fail(1, "bad configuration line: " .. line)
		end
	end
	return cfg
end

local function find_plugin(path)
	for info in ARDOUR.LuaAPI.list_plugins():iter() do
		if info.type == ARDOUR.PluginType.LXVST and info.path == path then return info end
	end
	return nil
end

local function find_lv2(uri)
	for info in ARDOUR.LuaAPI.list_plugins():iter() do
		if info.type == ARDOUR.PluginType.LV2 and info.unique_id == uri then return info end
	end
	return nil
end

local function control_of_port(proc, port)
	local ac = proc:to_automatable():automation_control(
		Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, port), true)
	if not ac or ac:isnil() then fail(1, string.format("port %d has no automation control", port)) end
	return ac
end

local function control_for(proc, plugin, idx)
	if idx >= plugin:parameter_count() then
		fail(1, string.format("parameter %d does not exist: the plug-in has %d", idx, plugin:parameter_count()))
	end
	local port = plugin:nth_parameter(idx)
	local ac = proc:to_automatable():automation_control(
		Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, port), true)
	if not ac or ac:isnil() then fail(1, string.format("parameter %d has no automation control", idx)) end
	return ac
end

-- Inserts the plug-in first on the track and notes what Ardour made of it.
local function insert_first(track, info, kind)
	local proc = ARDOUR.LuaAPI.new_plugin(session, info.unique_id, kind, "")
	if proc:isnil() then fail(2, "Ardour could not instantiate the plug-in " .. info.name) end
	if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then
		fail(2, "Ardour could not insert the plug-in " .. info.name .. " on the track")
	end
	local insert = proc:to_insert()
	note(string.format("stage plugin-loaded %s; %d parameters; in %d out %d; latency %d", info.name,
		insert:plugin(0):parameter_count(), insert:input_streams():n_audio(), insert:output_streams():n_audio(),
		proc:signal_latency()))
	return proc
end

local function render(config_path)
	local cfg = read_config(config_path)
	if not cfg.range or not (cfg.plugin or cfg.lv2) then fail(1, "the configuration lacks range or plugin") end
	start_engine(nil)
	note("stage load")
	session = load_session(dir, name)
	if not session then fail(1, "Ardour could not load the session " .. dir) end
	local track = the_track()
	local region = the_region(track):to_audioregion()
	region:set_fade_in_active(false)
	region:set_fade_out_active(false)
	region:set_envelope_active(false)
	track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)

	local range = session:locations():session_range_location()
	if not range then fail(1, "the session has no session range") end
	range:set(Temporal.timepos_t(0), Temporal.timepos_t(cfg.range))

	if cfg.lv2 then
		note("stage plugin")
		local info = find_lv2(cfg.lv2)
		if not info then fail(2, "Ardour does not list an LV2 plug-in " .. cfg.lv2) end
		local proc = insert_first(track, info, ARDOUR.PluginType.LV2)
		if cfg.preset then
			-- The instance's lookup by label (nil when there is none); loading sets the
			-- insert's controls, so every instance of a mono plug-in on the stereo track.
			local plugin = proc:to_insert():plugin(0)
			local preset = plugin:preset_by_label(cfg.preset)
			if not preset then
				local labels = {}
				for p in info:get_presets(false):iter() do labels[#labels + 1] = p.label end
				fail(2, string.format("the plug-in has no preset labelled %s (its presets: %s)", cfg.preset,
					#labels > 0 and table.concat(labels, ", ") or "none"))
			end
			if not plugin:load_preset(preset) then fail(2, "Ardour could not load the preset " .. preset.uri) end
			note("stage preset " .. preset.uri)
		end
		for _, p in ipairs(cfg.ports) do
			control_of_port(proc, p.port):set_value(p.value, PBD.GroupControlDisposition.NoGroup)
		end
		if cfg.disable then
			local insert = proc:to_insert()
			insert:enable(false)
			if insert:enabled() then fail(1, "the plug-in is still enabled after enable(false)") end
			note(string.format("stage disabled; processor active %s", tostring(proc:active())))
		end
	elseif cfg.plugin ~= "-" then
		note("stage plugin")
		local info = find_plugin(cfg.plugin)
		if not info then fail(2, "Ardour does not list a Linux VST plug-in at " .. cfg.plugin) end
		local proc = insert_first(track, info, ARDOUR.PluginType.LXVST)
		local plugin = proc:to_insert():plugin(0)
		for _, s in ipairs(cfg.sets) do
			control_for(proc, plugin, s.idx):set_value(s.value, PBD.GroupControlDisposition.NoGroup)
		end
		for _, idx in ipairs(cfg.autos_order) do
			local ac = control_for(proc, plugin, idx)
			local list = ac:alist()
			list:clear_list()
			for _, p in ipairs(cfg.autos[idx]) do
				list:add(Temporal.timepos_t(p.at), p.value, false, true)
			end
			ac:set_automation_state(ARDOUR.AutoState.Play)
			note(string.format("stage automation %d: %d points", idx, list:size()))
		end
	end

	note("stage save")
	session:save_state("", false, false, false, false, false)
	close_session()
	session = nil
	note("ok")
end

local function report(out_path)
	start_engine(nil)
	note("stage load")
	session = load_session(dir, name)
	if not session then fail(1, "Ardour could not load the session " .. dir) end
	local proc = the_track():nth_plugin(0)
	if not proc or proc:isnil() then fail(2, "the reopened session has no plug-in on the track") end
	local plugin = proc:to_insert():plugin(0)
	local out = assert(io.open(out_path, "w"))
	out:write(string.format("latency %d\n", proc:signal_latency()))
	for n = 0, plugin:parameter_count() - 1 do
		local port, ok = plugin:nth_parameter(n)
		if ok[2] and plugin:parameter_is_control(port) and plugin:parameter_is_input(port) then
			local _, refs = plugin:get_parameter_descriptor(port, ARDOUR.ParameterDescriptor())
			local d = refs[2]
			out:write(string.format("control %d %.9g %s %s %s %s\n", port, control_of_port(proc, port):get_value(),
				tostring(d.toggled), tostring(d.enumeration), tostring(d.integer_step), d.label))
		end
	end
	for info in ARDOUR.LuaAPI.list_plugins():iter() do
		if info.type == plugin:get_info().type and info.unique_id == plugin:unique_id() then
			for p in info:get_presets(false):iter() do out:write(string.format("preset %s %s\n", p.uri, p.label)) end
			break
		end
	end
	local last = plugin:last_preset()
	out:write(string.format("last-preset %s %s\n", last.valid and last.uri or "-", last.valid and last.label or "-"))
	out:write(string.format("state %s %s\n", tostring(proc:active()), tostring(proc:to_insert():enabled())))
	out:close()
	close_session()
	session = nil
	note("ok")
end

local ok, err = pcall(function()
	if mode == "report" then
		report(arg[5])
	elseif mode == "prepare" then
		prepare(math.tointeger(tonumber(arg[5])), tonumber(arg[6]), arg[7])
	elseif mode == "render" then
		render(arg[5])
	else
		fail(1, "unknown mode " .. tostring(mode))
	end
end)
if not ok then
	-- fail() has noted its code; anything else is an unexpected Lua error.
	if not failed then note(string.format("fail 1 %s", tostring(err))) end
	status:close()
	if session then close_session() end
	error(err, 0)
end
status:close()
